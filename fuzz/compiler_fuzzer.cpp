// The script compiler on arbitrary bytes, through both constructors. Whatever the text, compiling
// ends, every action holds codes the executor knows, and literal text presses no keyword's keys.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/keystroke_engine.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_platform.h"
#include "platform/cp1252_text.h"
#include "platform/sim/recording_keyboard.h"
#include "platform/sim/virtual_clock.h"

namespace {

// A character's tap with at most three modifier downs ahead and three ups behind, then the
// release of a pending chord: no text can compile to more per byte.
constexpr std::size_t kMostActionsPerByte = 10;

bool IsModifier(std::uint8_t vk) {
    return vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU;
}

void CheckCompiledScript(const std::string& script, const ActionList& actions) {
    FUZZ_CHECK(actions.size() <= script.size() * kMostActionsPerByte);
    for (const KeyAction& action : actions) {
        FUZZ_CHECK(action.op >= OP_KEY && action.op <= OP_END_REPEAT);
        if (action.op < OP_DELAY) {
            FUZZ_CHECK(action.press >= PRESS_DOWN && action.press <= PRESS_TAP);
        }
    }
}

// Every byte is one tap, wrapped in the downs and ups of its own modifiers and nothing else.
// Literal text: each printable byte is one exact character, its Windows-1252 meaning (an undefined
// byte stays the control of its value); each control byte is one tap of its key, inside whatever
// modifiers that key needs. Byte by byte, in order.
void CheckCompiledLiteral(const std::string& text, const ActionList& actions) {
    std::size_t next = 0;
    int modifiersDown = 0;
    for (const KeyAction& action : actions) {
        if (action.op == OP_TYPE_CHARACTER) {
            FUZZ_CHECK(next < text.size() && modifiersDown == 0);
            const auto byte = static_cast<unsigned char>(text[next++]);
            FUZZ_CHECK(byte >= 0x20 && byte != 0x7F);
            FUZZ_CHECK(action.arg ==
                       static_cast<std::int32_t>(lk::Cp1252ToUnicode(byte).value_or(byte)));
            continue;
        }
        FUZZ_CHECK(action.op == OP_KEY);
        if (action.press == PRESS_TAP) {
            FUZZ_CHECK(next < text.size());
            const auto byte = static_cast<unsigned char>(text[next++]);
            FUZZ_CHECK(byte < 0x20 || byte == 0x7F);
            continue;
        }
        FUZZ_CHECK(IsModifier(action.vk));
        modifiersDown += action.press == PRESS_DOWN ? 1 : -1;
        FUZZ_CHECK(modifiersDown >= 0 && modifiersDown <= 3);
    }
    FUZZ_CHECK(next == text.size());
    FUZZ_CHECK(modifiersDown == 0);
}

struct TypingSetup {
    lk::VirtualClock clock;
    lk::RecordingKeyboard keyboard{lk::UsLayout{}, clock};
    lk::ScopedPlatform installed{[this] {
        lk::Platform parts = fuzz::SimPartsBeside();
        parts.clock = &clock;
        parts.keyboard = &keyboard;
        return parts;
    }()};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TypingSetup platform;
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        const CKeystrokeEngine engine(text);
        CheckCompiledScript(text, engine.Actions());
        // Compiling is a function of the text and the lock keys alone.
        const CKeystrokeEngine again(text);
        FUZZ_CHECK(again.Actions() == engine.Actions());
    }
    {
        const CKeystrokeEngine engine(text, CKeystrokeEngine::LiteralText{});
        CheckCompiledLiteral(text, engine.Actions());
    }
    platform.keyboard.ClearEvents();
    return 0;
}
