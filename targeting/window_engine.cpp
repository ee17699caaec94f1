#include "targeting/window_engine.h"

#include <algorithm>

#include "platform/window_services.h"

CWindowEngine* g_pFinder = nullptr;
CCriticalSection g_finderLock;

namespace {

// The text of a child window may belong to another program that is slow or hung. With
// SMTO_ABORTIFHUNG a window the system already knows to be hung fails at once; this bound
// covers one that is merely slow, so that a search always ends, yet a busy but healthy control
// still has time to answer.
constexpr lk::UINT kChildTextTimeoutMs = 250;

constexpr std::size_t kTitleBufferSize = 255;
constexpr std::size_t kChildTextBufferSize = 1024;

// Criteria and window texts are folded by the same platform call, so both sides of a comparison
// that ignores case agree on what lower case means.
std::string LowerCased(std::string text) {
    if (!text.empty()) {
        lk::CharLowerBuffA(text.data(), static_cast<lk::DWORD>(text.size()));
    }
    return text;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
    return LowerCased(a) == LowerCased(b);
}

// The platform promises a NUL within the buffer; reading no further than the buffer holds keeps a
// window that breaks that promise from taking the search past its end.
std::string TextOf(const char* buffer, std::size_t size) {
    return std::string(buffer, std::find(buffer, buffer + size, '\0'));
}

}  // namespace

CWindowEngine::CWindowEngine(const char* pszTitle, const char* pszClass, const char* pszChildText,
                             bool bExactMatch, bool bFindAll, bool bMatchCase)
    : m_strTitle(pszTitle != nullptr ? pszTitle : ""),
      m_strClass(pszClass != nullptr ? pszClass : ""),
      m_strChildText(pszChildText != nullptr ? pszChildText : ""),
      m_bExactMatch(bExactMatch),
      m_bFindAll(bFindAll),
      m_bMatchCase(bMatchCase) {
    if (!m_bMatchCase) {
        m_strTitleLower = LowerCased(m_strTitle);
        m_strChildTextLower = LowerCased(m_strChildText);
    }
    FindWindows();
}

CWindowEngine::~CWindowEngine() = default;

void CWindowEngine::FindWindows() {
    std::uint32_t flagWord = 0;
    if (m_bExactMatch) {
        flagWord |= FW_EXACT;
    }
    if (!m_strTitle.empty()) {
        flagWord |= FW_TITLE;
    }
    if (!m_strClass.empty()) {
        flagWord |= FW_CLASS;
    }
    if (!m_strChildText.empty()) {
        flagWord |= FW_CHILD_TEXT;
    }
    if (m_bFindAll) {
        flagWord |= FW_FIND_ALL;
    }
    if (m_bMatchCase) {
        flagWord |= FW_MATCH_CASE;
    }

    // Only windows that match now may pass the executor's check: one that was closed or no longer
    // matches must not receive keystrokes, and a list kept across searches grows with every action.
    m_windows.clear();
    CSingleLock lock(&g_finderLock, true);
    g_pFinder = this;
    lk::EnumWindows(&CWindowEngine::EnumTopLevelProc, static_cast<lk::LPARAM>(flagWord));
}

bool CWindowEngine::ActivateAll() {
    if (m_windows.empty()) {
        return false;
    }
    for (lk::HWND window : m_windows) {
        lk::SetForegroundWindow(window);
    }
    return true;
}

lk::BOOL CWindowEngine::EnumTopLevelProc(lk::HWND window, lk::LPARAM flagWord) {
    CWindowEngine* finder = g_pFinder;
    if (finder == nullptr || window == nullptr) {
        return FALSE;
    }
    const auto flags = static_cast<std::uint32_t>(flagWord);

    if ((flags & FW_TITLE) != 0) {
        char buffer[kTitleBufferSize] = {};
        lk::GetWindowTextA(window, buffer, static_cast<int>(kTitleBufferSize));
        const std::string title = TextOf(buffer, kTitleBufferSize);
        bool matches = false;
        if (!title.empty()) {
            if ((flags & FW_EXACT) != 0) {
                matches = (flags & FW_MATCH_CASE) != 0
                              ? title == finder->m_strTitle
                              : EqualIgnoringCase(title, finder->m_strTitle);
            } else {
                matches = (flags & FW_MATCH_CASE) != 0
                              ? Contains(title, finder->m_strTitle)
                              : Contains(LowerCased(title), finder->m_strTitleLower);
            }
        }
        if (!matches) {
            return TRUE;
        }
    }

    if ((flags & FW_CLASS) != 0) {
        char buffer[kTitleBufferSize] = {};
        lk::GetClassNameA(window, buffer, static_cast<int>(kTitleBufferSize));
        const std::string className = TextOf(buffer, kTitleBufferSize);
        const bool matches =
            !className.empty() &&
            ((flags & FW_MATCH_CASE) != 0 ? className == finder->m_strClass
                                          : EqualIgnoringCase(className, finder->m_strClass));
        if (!matches) {
            return TRUE;
        }
    }

    if ((flags & FW_CHILD_TEXT) != 0 && !HasChildWithText(window)) {
        return TRUE;
    }

    finder->m_windows.push_back(window);
    return (flags & FW_FIND_ALL) != 0 ? TRUE : FALSE;
}

bool CWindowEngine::HasChildWithText(lk::HWND window) {
    if (g_pFinder == nullptr) {
        return false;
    }
    bool found = false;
    lk::EnumChildWindows(window, &CWindowEngine::EnumChildProc,
                         reinterpret_cast<lk::LPARAM>(&found));
    return found;
}

lk::BOOL CWindowEngine::EnumChildProc(lk::HWND child, lk::LPARAM foundFlag) {
    const CWindowEngine* finder = g_pFinder;
    if (finder == nullptr || child == nullptr) {
        return FALSE;
    }

    char buffer[kChildTextBufferSize] = {};
    lk::DWORD_PTR copied = 0;
    const lk::LRESULT answered = lk::SendMessageTimeoutA(
        child, WM_GETTEXT, kChildTextBufferSize, reinterpret_cast<lk::LPARAM>(buffer),
        SMTO_ABORTIFHUNG, kChildTextTimeoutMs, &copied);
    // A window that does not answer shows no text, as far as the search can tell.
    if (answered == 0) {
        return TRUE;
    }
    const std::string text = TextOf(buffer, kChildTextBufferSize);
    if (text.empty()) {
        return TRUE;
    }

    const bool occurs = finder->m_bMatchCase
                            ? Contains(text, finder->m_strChildText)
                            : Contains(LowerCased(text), finder->m_strChildTextLower);
    if (!occurs) {
        return TRUE;
    }
    *reinterpret_cast<bool*>(foundFlag) = true;
    return FALSE;
}
