// Typing a compiled script: the settings, Run and the teardown of the keystroke engine.

#include <algorithm>
#include <cstdint>

#include "engine/keystroke_engine.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/window_services.h"
#include "targeting/window_engine.h"

namespace {

// Operations that type something or pause; any other action ends a repeated block.
bool IsBlockContent(std::int32_t op) {
    return (op >= OP_KEY && op <= OP_DELAY) || op == OP_TYPE_CHARACTER;
}

bool ForegroundIsListed(const CWindowEngine& finder) {
    const lk::HWND foreground = lk::GetForegroundWindow();
    const auto& windows = finder.Windows();
    return std::find(windows.begin(), windows.end(), foreground) != windows.end();
}

// Seconds times 1000 overflows 32 bits from about 24.8 days on; the product is taken in 64 bits
// and held just below Sleep's "forever" value, so a huge wait is long but still ends.
lk::DWORD WaitMilliseconds(std::int32_t seconds) {
    constexpr std::int64_t kLongestFiniteSleep = 0xFFFFFFFE;
    const std::int64_t milliseconds = static_cast<std::int64_t>(seconds) * 1000;
    return static_cast<lk::DWORD>(std::clamp<std::int64_t>(milliseconds, 0, kLongestFiniteSleep));
}

void SendKeyDown(const KeyAction& action) {
    lk::keybd_event(action.vk, static_cast<lk::BYTE>(action.scan & 0xFF), KEYEVENTF_EXTENDEDKEY, 0);
}

void SendKeyUp(const KeyAction& action) {
    lk::keybd_event(action.vk, static_cast<lk::BYTE>(action.scan & 0xFF),
                    KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
}

// A script that holds a modifier with a lock keyword keeps it down across the key-ups that the
// compiler wraps around every character needing that modifier.
bool IsHeldModifierRelease(const KeyAction& action, bool ctrlLocked, bool altLocked,
                           bool shiftLocked) {
    if (action.op != OP_KEY || action.press != PRESS_UP) {
        return false;
    }
    return (action.vk == VK_CONTROL && ctrlLocked) || (action.vk == VK_MENU && altLocked) ||
           (action.vk == VK_SHIFT && shiftLocked);
}

// Lock and unlock actions set their flag before they are sent; other actions leave the flags.
void UpdateLockFlags(const KeyAction& action, bool& ctrlLocked, bool& altLocked,
                     bool& shiftLocked) {
    switch (action.op) {
        case OP_SHIFT_LOCK:
        case OP_SHIFT_UNLOCK:
            shiftLocked = action.op == OP_SHIFT_LOCK;
            break;
        case OP_CTRL_LOCK:
        case OP_CTRL_UNLOCK:
            ctrlLocked = action.op == OP_CTRL_LOCK;
            break;
        case OP_ALT_LOCK:
        case OP_ALT_UNLOCK:
            altLocked = action.op == OP_ALT_LOCK;
            break;
        default:
            break;
    }
}

// The flags one pass of a block leaves behind: each flag the block locks or unlocks ends as its
// last such action sets it, whatever it was before, so a second pass leaves the same.
void UpdateLockFlagsForPass(const ActionList& block, bool& ctrlLocked, bool& altLocked,
                            bool& shiftLocked) {
    for (const KeyAction& action : block) {
        UpdateLockFlags(action, ctrlLocked, altLocked, shiftLocked);
    }
}

}  // namespace

CKeystrokeEngine::~CKeystrokeEngine() {
    constexpr lk::DWORD kKeyUp = KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP;
    lk::keybd_event(VK_CONTROL, 0, kKeyUp, 0);
    lk::keybd_event(VK_MENU, 0, kKeyUp, 0);
    lk::keybd_event(VK_SHIFT, 0, kKeyUp, 0);
}

void CKeystrokeEngine::SetTargetWindow(bool on) {
    m_bTargetWindow = on;
}

void CKeystrokeEngine::SetKeyDelay(bool on, std::int32_t milliseconds) {
    m_bKeyDelay = on;
    if (milliseconds > 0) {
        m_nKeyDelayMs = milliseconds;
    }
}

void CKeystrokeEngine::SetWindowTitle(const char* title) {
    m_pszWindowTitle = title;
}

void CKeystrokeEngine::SetWindowClass(const char* className) {
    m_pszWindowClass = className;
}

void CKeystrokeEngine::SetExactTitle(bool on) {
    m_bExactTitle = on;
}

void CKeystrokeEngine::SetCaseSensitive(bool on) {
    m_bCaseSensitive = on;
}

void CKeystrokeEngine::SetWaitForWindow(bool on, std::int32_t seconds) {
    if (seconds >= 0) {
        m_bWaitForWindow = on;
        m_nWaitSeconds = seconds;
    } else {
        m_bWaitForWindow = false;
    }
}

bool CKeystrokeEngine::Run() {
    CWindowEngine finder(m_pszWindowTitle, m_pszWindowClass, nullptr, m_bExactTitle, true,
                         m_bCaseSensitive);
    bool ctrlLocked = false;
    bool altLocked = false;
    bool shiftLocked = false;

    if (m_bTargetWindow) {
        finder.FindWindows();
        if (finder.Windows().empty()) {
            return false;
        }
        // Whether the activation took is left to the first action's own check.
        if (!ForegroundIsListed(finder)) {
            finder.ActivateAll();
        }
    }

    for (std::size_t position = 0; position < m_actions.size(); ++position) {
        const KeyAction& action = m_actions[position];
        if (action.op != OP_REPEAT) {
            if (!PlayAction(action, finder, ctrlLocked, altLocked, shiftLocked)) {
                return false;
            }
            continue;
        }
        if (action.arg <= 1) {
            continue;
        }

        // Copied, not walked in place: the block ends at the first action that is no content, and
        // that end is consumed whatever it is, so blocks never nest.
        std::size_t blockEnd = position + 1;
        while (blockEnd < m_actions.size() && IsBlockContent(m_actions[blockEnd].op)) {
            ++blockEnd;
        }
        const ActionList block(m_actions.begin() + static_cast<std::ptrdiff_t>(position + 1),
                               m_actions.begin() + static_cast<std::ptrdiff_t>(blockEnd));
        // A pass that sends nothing, sleeps not at all and checks no window changes nothing
        // however often it is played; playing a huge count of them would only hold the thread.
        // The lock flags a pass starts with are the only state a pass reads, and from the second
        // pass on they are those the first pass left, so the second pass stands for all later
        // ones: when it can have no effect, at most the first pass is played.
        bool ctrlAfterPass = ctrlLocked;
        bool altAfterPass = altLocked;
        bool shiftAfterPass = shiftLocked;
        UpdateLockFlagsForPass(block, ctrlAfterPass, altAfterPass, shiftAfterPass);
        std::int32_t passes = action.arg;
        if (!PassCanHaveEffect(block, ctrlAfterPass, altAfterPass, shiftAfterPass)) {
            passes = PassCanHaveEffect(block, ctrlLocked, altLocked, shiftLocked) ? 1 : 0;
        }
        for (std::int32_t pass = 0; pass < passes; ++pass) {
            for (const KeyAction& copy : block) {
                if (!PlayAction(copy, finder, ctrlLocked, altLocked, shiftLocked)) {
                    return false;
                }
            }
        }
        // The passes left out leave the flags as the first pass did.
        ctrlLocked = ctrlAfterPass;
        altLocked = altAfterPass;
        shiftLocked = shiftAfterPass;
        position = blockEnd;
    }
    return true;
}

bool CKeystrokeEngine::PassCanHaveEffect(const ActionList& block, bool ctrlLocked, bool altLocked,
                                         bool shiftLocked) const {
    for (const KeyAction& action : block) {
        if (action.op == OP_DELAY) {
            if (action.arg > 0) {
                return true;
            }
            continue;
        }
        UpdateLockFlags(action, ctrlLocked, altLocked, shiftLocked);
        if (m_bTargetWindow || m_bKeyDelay || action.op == OP_TYPE_CHARACTER) {
            return true;
        }
        const bool sends =
            action.press == PRESS_DOWN || action.press == PRESS_UP || action.press == PRESS_TAP;
        if (sends && !IsHeldModifierRelease(action, ctrlLocked, altLocked, shiftLocked)) {
            return true;
        }
    }
    return false;
}

bool CKeystrokeEngine::PlayAction(const KeyAction& action, CWindowEngine& finder, bool& ctrlLocked,
                                  bool& altLocked, bool& shiftLocked) {
    if (action.op == OP_DELAY) {
        if (action.arg > 0) {
            lk::Sleep(static_cast<lk::DWORD>(action.arg));
        }
        return true;
    }
    const bool typesCharacter = action.op == OP_TYPE_CHARACTER;
    if ((action.op < OP_KEY || action.op > OP_ALT_UNLOCK) && !typesCharacter) {
        return true;
    }
    UpdateLockFlags(action, ctrlLocked, altLocked, shiftLocked);
    return EmitAction(action, finder, ctrlLocked, altLocked, shiftLocked);
}

bool CKeystrokeEngine::EmitAction(const KeyAction& action, CWindowEngine& finder, bool ctrlLocked,
                                  bool altLocked, bool shiftLocked) {
    if (m_bTargetWindow) {
        finder.FindWindows();
        if (finder.Windows().empty()) {
            return false;
        }
        if (!ForegroundIsListed(finder)) {
            if (!m_bWaitForWindow) {
                return false;
            }
            lk::Sleep(WaitMilliseconds(m_nWaitSeconds));
            // Sent to whatever has the focus afterwards: the activation is not checked again.
            finder.ActivateAll();
        }
    }

    if (action.op == OP_TYPE_CHARACTER) {
        lk::TypeCharacter(static_cast<char32_t>(action.arg));
    } else if (!IsHeldModifierRelease(action, ctrlLocked, altLocked, shiftLocked)) {
        switch (action.press) {
            case PRESS_DOWN:
                SendKeyDown(action);
                break;
            case PRESS_UP:
                SendKeyUp(action);
                break;
            case PRESS_TAP:
                SendKeyDown(action);
                SendKeyUp(action);
                break;
            default:
                break;
        }
    }

    if (m_bKeyDelay) {
        lk::Sleep(static_cast<lk::DWORD>(m_nKeyDelayMs));
    }
    return true;
}
