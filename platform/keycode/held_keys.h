#pragma once
// The keys a keyboard of our own holds down, as its own events left them.

#include <functional>
#include <set>

namespace lk {

class HeldKeys {
public:
    // Whether an event for `key` may go out: a release of a key we do not hold (the engine lets
    // go of every modifier when it ends) would reach the application as a stray key-up.
    bool Passes(unsigned key, bool down) const { return down || Holds(key); }
    bool Holds(unsigned key) const { return keys_.count(key) != 0; }
    bool None() const { return keys_.empty(); }
    const std::set<unsigned>& Keys() const { return keys_; }

    // An event for `key` went out.
    void Note(unsigned key, bool down);
    // Lets go of every key still held through `release`, lowest first, as a keyboard that goes
    // away must: a key left down would repeat in the application.
    void ReleaseAll(const std::function<void(unsigned key)>& release) const;

private:
    std::set<unsigned> keys_;
};

}  // namespace lk
