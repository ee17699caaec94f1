#pragma once
// Lends keycodes the keymap leaves empty to characters the active layout lacks. A client reads a
// changed keymap only when it takes the change's notification, which may be well after the key
// press has been sent; emptying the keycode at once could change the character under its feet
// (xdotool's typing loses characters that way). So a lent keycode keeps its character while
// typing goes on, serves that character again without a change, and is emptied once the
// keyboard has been idle for a while, by a thread on a connection of its own, or when the
// lender ends.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "platform/keycode/keycode_loans.h"
#include "platform/x11/x_connection.h"

namespace lk {

class KeycodeLender final : public IKeycodeLoans {
public:
    // How long the keyboard stays idle before lent keycodes are emptied, and how long a keycode
    // keeps a character after its press at the least when another character needs it.
    static constexpr std::chrono::milliseconds kIdleBeforeReturn{300};

    // `display` is the keyboard's own connection, used only on the thread that calls Type.
    explicit KeycodeLender(XDisplay* display);
    ~KeycodeLender() override;
    KeycodeLender(const KeycodeLender&) = delete;
    KeycodeLender& operator=(const KeycodeLender&) = delete;

    // The character's keysym on the keycode lent to it before, or on one of the keycodes `keys`
    // leaves empty or lent before to another character.
    bool Type(char32_t character, const LayoutKeys& keys) override;
    // Keycodes lent at any time: the server's notifications of changes to them are our own.
    bool Lent(unsigned keycode) const override { return everLent_.count(keycode) != 0; }

private:
    struct Loan {
        unsigned keycode = 0;
        std::uint32_t keysym = 0;
        std::chrono::steady_clock::time_point lastPress;
    };

    // Presses and releases a keycode that carries `keysym` on both levels of one group: the one
    // it was lent before, or one of `spare` (checked empty on the server first). False when
    // every keycode is taken.
    bool TypeKeysym(std::uint32_t keysym, const std::vector<unsigned>& spare);
    // The keysyms the server has for a keycode's first group, NoSymbol for none.
    static std::uint32_t KeysymOn(XDisplay* display, unsigned keycode);
    std::optional<unsigned> FreeKeycode(const std::vector<unsigned>& spare,
                                        std::unique_lock<std::mutex>& lock);
    // Empties every loan whose keycode still carries its keysym, on `display`.
    void ReturnAll(XDisplay* display);
    void ReturnWhenIdle();
    // The time of the newest loan's last press; the caller holds the mutex.
    std::chrono::steady_clock::time_point LatestPress() const;

    XDisplay* display_;
    XDisplay* returnDisplay_ = nullptr;
    std::set<unsigned> everLent_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Loan> loans_;
    bool stopping_ = false;
    std::thread returner_;
};

}  // namespace lk
