/*
 * Renders recorded key events as a listing with one line per event, or as the text they would type
 * on a US layout. The listing treats each event on its own, while TypedText replays them in order,
 * carrying the held keys and the caps lock state from one to the next. The PrintTo overloads write
 * the listing to a stream.
 */
#include "platform/sim/key_event_text.h"

#include <array>
#include <cstdio>
#include <ostream>

#include "platform/cp1252_text.h"

namespace lk {
namespace {

std::string Hex(unsigned value) {
    std::array<char, 16> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "0x%02X", value);
    return buffer.data();
}

bool IsLetter(BYTE vk) {
    // Virtual-key codes of letters equal their uppercase ASCII codes.
    return vk >= 'A' && vk <= 'Z';
}

}  // namespace

std::string DescribeEvents(const std::vector<KeyEvent>& events) {
    std::string text;
    for (const KeyEvent& event : events) {
        std::array<char, 24> time{};
        std::snprintf(time.data(), time.size(), "%6llums  ",
                      static_cast<unsigned long long>(event.timeMs));
        text += time.data();
        // A nonzero character marks an event that carries text itself, so its key fields are not
        // printed.
        if (event.character != 0) {
            std::array<char, 16> code{};
            std::snprintf(code.data(), code.size(), "U+%04X",
                          static_cast<unsigned>(event.character));
            text += std::string("char ") + code.data() + "\n";
            continue;
        }
        text += event.IsKeyUp() ? "up   " : "down ";
        text += KeyName(event.vk) + " (vk " + Hex(event.vk) + ", scan " + Hex(event.scan);
        if ((event.flags & KEYEVENTF_EXTENDEDKEY) != 0) {
            text += ", ext";
        }
        // The two masked bits already show as "ext" and "up": flags 0x0B print as "ext, flags
        // 0x08".
        const DWORD otherFlags = event.flags & ~(KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP);
        if (otherFlags != 0) {
            text += ", flags " + Hex(otherFlags);
        }
        if (event.extraInfo != 0) {
            text += ", extra " + std::to_string(event.extraInfo);
        }
        text += ")\n";
    }
    return text;
}

std::string TypedText(const std::vector<KeyEvent>& events, const UsLayout& layout,
                      bool capsLockOn) {
    std::array<bool, 256> down{};
    std::string typed;
    for (const KeyEvent& event : events) {
        if (event.character != 0) {
            // The result holds Windows-1252 bytes, not UTF-8; a character without a place there
            // becomes a question mark.
            typed += static_cast<char>(UnicodeToCp1252(event.character).value_or('?'));
            continue;
        }
        // Read before the table is updated, so that repeated down events of a held caps lock
        // toggle it only once.
        const bool wasDown = down[event.vk];
        down[event.vk] = !event.IsKeyUp();
        if (event.IsKeyUp()) {
            continue;
        }
        if (event.vk == VK_CAPITAL && !wasDown) {
            capsLockOn = !capsLockOn;
        }
        // Keys pressed while ALT is held type nothing, but their state has already been tracked
        // above.
        if (down[VK_MENU]) {
            continue;
        }
        const bool ctrl = down[VK_CONTROL];
        bool shift = down[VK_SHIFT];
        // Caps lock inverts SHIFT for letters only: with it on, SHIFT+A types "a", while the 1 key
        // still types "1".
        if (capsLockOn && !ctrl && IsLetter(event.vk)) {
            shift = !shift;
        }
        int character = layout.CharacterOf(event.vk, shift, ctrl);
        // SHIFT changes nothing on keys that have no shifted character of their own, CTRL+SHIFT+A
        // included.
        if (character < 0 && shift) {
            character = layout.CharacterOf(event.vk, false, ctrl);
        }
        // Still negative means the key types nothing. Zero counts as a character and is appended.
        if (character >= 0) {
            typed += static_cast<char>(character);
        }
    }
    return typed;
}

void PrintTo(const KeyEvent& event, std::ostream* out) {
    std::string line = DescribeEvents({event});
    // Removes the line end; an event always yields a line, so the text is never empty here.
    line.pop_back();
    *out << line;
}

void PrintTo(const std::vector<KeyEvent>& events, std::ostream* out) {
    *out << "\n" << DescribeEvents(events);
}

}  // namespace lk
