#include "platform/x11/keycode_lender.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>

#include "platform/xkb/keysym_unicode.h"

namespace lk {

KeycodeLender::KeycodeLender(XDisplay* display) : display_(display) {
    returnDisplay_ = XOpenDisplay(DisplayString(display));
    if (returnDisplay_ != nullptr) {
        returner_ = std::thread([this] { ReturnWhenIdle(); });
    }
}

KeycodeLender::~KeycodeLender() {
    // Loans made just now are returned only once their characters have had time to arrive, even
    // when the program ends at once.
    std::unique_lock lock(mutex_);
    if (!loans_.empty()) {
        const auto ready = LatestPress() + kIdleBeforeReturn;
        lock.unlock();
        std::this_thread::sleep_until(ready);
        lock.lock();
    }
    stopping_ = true;
    lock.unlock();
    wake_.notify_all();
    if (returner_.joinable()) {
        returner_.join();
    }
    ReturnAll(display_);
    if (returnDisplay_ != nullptr) {
        XCloseDisplay(returnDisplay_);
    }
}

std::uint32_t KeycodeLender::KeysymOn(XDisplay* display, unsigned keycode) {
    int perKeycode = 0;
    KeySym* keysyms = XGetKeyboardMapping(display, static_cast<KeyCode>(keycode), 1, &perKeycode);
    if (keysyms == nullptr) {
        return NoSymbol;
    }
    std::uint32_t first = NoSymbol;
    for (int i = 0; i < perKeycode && first == NoSymbol; ++i) {
        first = static_cast<std::uint32_t>(keysyms[i]);
    }
    XFree(keysyms);
    return first;
}

std::optional<unsigned> KeycodeLender::FreeKeycode(const std::vector<unsigned>& spare,
                                                   std::unique_lock<std::mutex>& lock) {
    for (;;) {
        for (const unsigned keycode : spare) {
            const bool onLoan =
                std::any_of(loans_.begin(), loans_.end(),
                            [keycode](const Loan& loan) { return loan.keycode == keycode; });
            if (!onLoan && KeysymOn(display_, keycode) == NoSymbol) {
                return keycode;
            }
        }
        if (loans_.empty()) {
            return std::nullopt;
        }
        // Every spare keycode is on loan: the one pressed longest ago is taken back once its
        // character has had time to arrive.
        const auto oldest = std::min_element(
            loans_.begin(), loans_.end(),
            [](const Loan& a, const Loan& b) { return a.lastPress < b.lastPress; });
        const auto ready = oldest->lastPress + kIdleBeforeReturn;
        if (std::chrono::steady_clock::now() >= ready) {
            const unsigned keycode = oldest->keycode;
            loans_.erase(oldest);
            return keycode;
        }
        // The returning thread may empty every loan meanwhile; the search starts again.
        lock.unlock();
        std::this_thread::sleep_until(ready);
        lock.lock();
    }
}

bool KeycodeLender::Type(char32_t character, const LayoutKeys& keys) {
    const auto keysym = UnicodeToKeysym(character);
    if (!keysym) {
        return false;
    }
    std::vector<unsigned> spare = keys.SpareKeycodes();
    spare.insert(spare.end(), everLent_.begin(), everLent_.end());
    return TypeKeysym(*keysym, spare);
}

bool KeycodeLender::TypeKeysym(std::uint32_t keysym, const std::vector<unsigned>& spare) {
    std::unique_lock lock(mutex_);
    auto loan = std::find_if(loans_.begin(), loans_.end(), [keysym](const Loan& candidate) {
        return candidate.keysym == keysym;
    });
    // A keymap loaded since (setxkbmap) has emptied the keycode or given it something else.
    if (loan != loans_.end() && KeysymOn(display_, loan->keycode) != keysym) {
        loans_.erase(loan);
        loan = loans_.end();
    }
    if (loan == loans_.end()) {
        const auto keycode = FreeKeycode(spare, lock);
        if (!keycode) {
            return false;
        }
        everLent_.insert(*keycode);
        // The same keysym on both levels, in one group: whatever the active group and Shift,
        // the key types the character.
        KeySym both[2] = {keysym, keysym};
        XChangeKeyboardMapping(display_, static_cast<int>(*keycode), 2, both, 1);
        loans_.push_back({*keycode, keysym, {}});
        loan = std::prev(loans_.end());
    }
    XTestFakeKeyEvent(display_, loan->keycode, True, CurrentTime);
    XTestFakeKeyEvent(display_, loan->keycode, False, CurrentTime);
    // Every request of ours reaches the server before the returning thread may send its own.
    XSync(display_, False);
    loan->lastPress = std::chrono::steady_clock::now();
    lock.unlock();
    wake_.notify_all();
    return true;
}

void KeycodeLender::ReturnAll(XDisplay* display) {
    for (const Loan& loan : loans_) {
        if (KeysymOn(display, loan.keycode) == loan.keysym) {
            KeySym nothing = NoSymbol;
            XChangeKeyboardMapping(display, static_cast<int>(loan.keycode), 1, &nothing, 1);
        }
    }
    loans_.clear();
    XSync(display, False);
}

std::chrono::steady_clock::time_point KeycodeLender::LatestPress() const {
    auto latest = std::chrono::steady_clock::time_point{};
    for (const Loan& loan : loans_) {
        latest = std::max(latest, loan.lastPress);
    }
    return latest;
}

void KeycodeLender::ReturnWhenIdle() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !loans_.empty(); });
        if (stopping_) {
            return;
        }
        const auto latest =
            std::max_element(loans_.begin(), loans_.end(), [](const Loan& a, const Loan& b) {
                return a.lastPress < b.lastPress;
            })->lastPress;
        const auto idleFrom = latest + kIdleBeforeReturn;
        if (std::chrono::steady_clock::now() < idleFrom) {
            wake_.wait_until(lock, idleFrom, [this] { return stopping_; });
            continue;
        }
        ReturnAll(returnDisplay_);
    }
}

}  // namespace lk
