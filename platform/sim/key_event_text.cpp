#include "platform/sim/key_event_text.h"

#include <array>
#include <cstdio>
#include <ostream>
#include <string_view>
#include <utility>

namespace lk {
namespace {

constexpr std::pair<BYTE, std::string_view> kNamedKeys[] = {
    {VK_BACK, "BACK"},
    {VK_TAB, "TAB"},
    {VK_RETURN, "ENTER"},
    {VK_SHIFT, "SHIFT"},
    {VK_CONTROL, "CTRL"},
    {VK_MENU, "ALT"},
    {VK_PAUSE, "PAUSE"},
    {VK_CAPITAL, "CAPSLOCK"},
    {VK_ESCAPE, "ESC"},
    {VK_SPACE, "SPACE"},
    {VK_PRIOR, "PAGEUP"},
    {VK_NEXT, "PAGEDOWN"},
    {VK_END, "END"},
    {VK_HOME, "HOME"},
    {VK_LEFT, "LEFT"},
    {VK_UP, "UP"},
    {VK_RIGHT, "RIGHT"},
    {VK_DOWN, "DOWN"},
    {VK_SNAPSHOT, "PRINTSCRN"},
    {VK_INSERT, "INSERT"},
    {VK_DELETE, "DELETE"},
    {VK_LWIN, "LWIN"},
    {VK_RWIN, "RWIN"},
    {VK_APPS, "APPS"},
    {VK_NUMLOCK, "NUMLOCK"},
    {VK_SCROLL, "SCROLLLOCK"},
    {0xBA, "OEM_1"},
    {0xBB, "OEM_PLUS"},
    {0xBC, "OEM_COMMA"},
    {0xBD, "OEM_MINUS"},
    {0xBE, "OEM_PERIOD"},
    {0xBF, "OEM_2"},
    {0xC0, "OEM_3"},
    {0xDB, "OEM_4"},
    {0xDC, "OEM_5"},
    {0xDD, "OEM_6"},
    {0xDE, "OEM_7"},
};

std::string Hex(unsigned value) {
    std::array<char, 16> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "0x%02X", value);
    return buffer.data();
}

bool IsLetter(BYTE vk) {
    return vk >= 'A' && vk <= 'Z';
}

}  // namespace

std::string KeyName(BYTE vk) {
    if (IsLetter(vk) || (vk >= '0' && vk <= '9')) {
        return std::string(1, static_cast<char>(vk));
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
        return std::string("NUMPAD").append(std::to_string(vk - VK_NUMPAD0));
    }
    if (vk >= VK_F1 && vk <= VK_F12) {
        return std::string("F").append(std::to_string(vk - VK_F1 + 1));
    }
    for (const auto& [code, name] : kNamedKeys) {
        if (code == vk) {
            return std::string(name);
        }
    }
    return Hex(vk);
}

std::string DescribeEvents(const std::vector<KeyEvent>& events) {
    std::string text;
    for (const KeyEvent& event : events) {
        std::array<char, 24> time{};
        std::snprintf(time.data(), time.size(), "%6llums  ",
                      static_cast<unsigned long long>(event.timeMs));
        text += time.data();
        text += event.IsKeyUp() ? "up   " : "down ";
        text += KeyName(event.vk) + " (vk " + Hex(event.vk) + ", scan " + Hex(event.scan);
        if ((event.flags & KEYEVENTF_EXTENDEDKEY) != 0) {
            text += ", ext";
        }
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
        const bool wasDown = down[event.vk];
        down[event.vk] = !event.IsKeyUp();
        if (event.IsKeyUp()) {
            continue;
        }
        if (event.vk == VK_CAPITAL && !wasDown) {
            capsLockOn = !capsLockOn;
        }
        if (down[VK_MENU]) {
            continue;
        }
        const bool ctrl = down[VK_CONTROL];
        bool shift = down[VK_SHIFT];
        if (capsLockOn && !ctrl && IsLetter(event.vk)) {
            shift = !shift;
        }
        int character = layout.CharacterOf(event.vk, shift, ctrl);
        // SHIFT changes nothing on keys that have no shifted character of their own, CTRL+SHIFT+A
        // included.
        if (character < 0 && shift) {
            character = layout.CharacterOf(event.vk, false, ctrl);
        }
        if (character >= 0) {
            typed += static_cast<char>(character);
        }
    }
    return typed;
}

void PrintTo(const KeyEvent& event, std::ostream* out) {
    std::string line = DescribeEvents({event});
    line.pop_back();
    *out << line;
}

void PrintTo(const std::vector<KeyEvent>& events, std::ostream* out) {
    *out << "\n" << DescribeEvents(events);
}

}  // namespace lk
