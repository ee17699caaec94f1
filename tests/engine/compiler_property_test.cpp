// Large amounts of seeded random bytes, rich in brackets, spaces and keyword fragments: compiling
// must stay in bounds (the sanitizer build checks every access) and keep its basic promises.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "engine/keystroke_engine.h"
#include "platform/sim/sim_platform.h"
#include "tests/engine/action_builders.h"

namespace {

using namespace engine_test;

// Many pieces are halves of keywords, so that chance joins them into whole, broken or overlong
// ones: "<CTRL+ALT" followed by "+SHIFT>" makes a complete chord. "99999999999" does not fit in 32
// bits and so reaches the clamping of arguments.
const char* const kFragments[] = {
    "<",
    ">",
    " ",
    "<ENTER>",
    "<CTRL>",
    "<CTRL+ALT",
    "<SHIFT ",
    "<REPEAT",
    "<DELAY ",
    "-",
    "123",
    "99999999999",
    "<END_REPEAT>",
    "_LOCK>",
    "<ALT",
    "+SHIFT>",
    "<CAPSLOCK_ON>",
    "<F",
    "<NUMPAD",
    "\r\n",
    "\t",
    "<<",
    ">>",
    "< >",
    "<>",
};

// Random bytes of every value, with fragments of the script language mixed in.
std::string RandomScript(std::mt19937& random, std::size_t length) {
    std::uniform_int_distribution<int> pick(0, 99);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<std::size_t> fragment(0, std::size(kFragments) - 1);
    std::string script;
    // The last fragment may overshoot the requested length by a few bytes, so callers count
    // script.size() rather than length. A length of 0 gives an empty script.
    while (script.size() < length) {
        const int roll = pick(random);
        // Of 100 rolls, 40 pick a fragment, 15 a '<', 10 a space, 7 a '>' and 28 a random byte,
        // which may itself be zero or above 0x7F.
        if (roll < 40) {
            script += kFragments[fragment(random)];
        } else if (roll < 55) {
            script += '<';
        } else if (roll < 65) {
            script += ' ';
        } else if (roll < 72) {
            script += '>';
        } else {
            script += static_cast<char>(byte(random));
        }
    }
    return script;
}

// The compiler written plainly, straight from its rules: every argument copied with
// ReadArgument, numbers read with strtoll. Slow on adversarial scripts, but an independent check
// of the engine's own compiler, which finds arguments without copying them.
class ReferenceCompiler {
public:
    // Keeps a reference, so the script must outlive the compiler.
    explicit ReferenceCompiler(const std::string& script) : script_(script) {}

    // Keyword returns its own start position when the '<' opens no valid keyword, having set
    // literal_. The next round then types that '<' as a character and moves on by one, so the loop
    // cannot stall: "<x" compiles to the taps of '<' and 'x'. A '<' that ends the script is typed
    // directly.
    ActionList Compile() {
        const auto size = static_cast<std::int32_t>(script_.size());
        std::int32_t position = 0;
        while (position < size) {
            if (literal_ || script_[position] != '<' || position + 1 == size) {
                Character(script_[position]);
                ++position;
            } else {
                position = Keyword(position);
            }
        }
        return actions_;
    }

private:
    void Append(const ActionList& more) {
        actions_.insert(actions_.end(), more.begin(), more.end());
    }

    // Sends the releases in the fixed order ALT, CTRL, SHIFT, whatever order the keys went down
    // in. It leaves the flags set; each caller follows up with SetChord, or the same keys would be
    // released twice.
    void Release() {
        if (alt_) {
            actions_.push_back(AltUp());
        }
        if (ctrl_) {
            actions_.push_back(CtrlUp());
        }
        if (shift_) {
            actions_.push_back(ShiftUp());
        }
    }

    void SetChord(bool alt, bool ctrl, bool shift) {
        alt_ = alt;
        ctrl_ = ctrl;
        shift_ = shift;
    }

    // A chord lasts for one character: "<CTRL>c" gives CTRL down, the tap of C, CTRL up, and a
    // second 'c' would be tapped plain.
    void Character(char ch) {
        literal_ = false;
        Append(Tap(ch));
        Release();
        SetChord(false, false, false);
    }

    std::int32_t Keyword(std::int32_t p) {
        literal_ = false;
        const auto size = static_cast<std::int32_t>(script_.size());
        std::string text;
        std::int32_t at = p + 1;
        // The name may run to 18 characters, since the space or '>' that ends it has to lie no
        // further than 19 places after the '<'. A longer name, or one the script's end cuts off,
        // turns the '<' into plain text.
        while (at <= p + 19 && at < size && script_[at] != ' ' && script_[at] != '>') {
            text += script_[at++];
        }
        if (at > p + 19 || at >= size) {
            literal_ = true;
            return p;
        }
        const bool space = script_[at] == ' ';
        std::int32_t r = at + 1;
        // scratch_ is a member, so a field that ClassifyKeyword does not write keeps its value
        // from the keyword before.
        const KeywordClass keywordClass = CKeystrokeEngine::ClassifyKeyword(text, scratch_);
        std::string argument;
        // Other keywords take no argument: the text up to and including '>' is skipped, so "<CTRL
        // abc>" acts as "<CTRL>". Without a closing '>' the count is 0 and the '<' is typed.
        // REPEAT and DELAY read their argument further down, where a missing '>' is accepted.
        if (space && keywordClass != KW_REPEAT && keywordClass != KW_DELAY) {
            const std::int32_t count = CKeystrokeEngine::ReadArgument(script_, argument, r);
            if (count == 0) {
                literal_ = true;
                return p;
            }
            r += count;
        }
        // A held chord ends before a new keyword takes effect, with two exceptions. KW_ACTION
        // releases after its key, so the chord applies to that key, and KW_NONE keeps the chord
        // for the '<' about to be typed.
        if (keywordClass != KW_NONE && keywordClass != KW_ACTION) {
            Release();
        }
        switch (keywordClass) {
            case KW_NONE:
                literal_ = true;
                return p;
            case KW_ACTION:
                actions_.push_back(scratch_);
                Release();
                SetChord(false, false, false);
                break;
            case KW_ALT:
                Append({AltDown()});
                SetChord(true, false, false);
                break;
            case KW_CTRL:
                Append({CtrlDown()});
                SetChord(false, true, false);
                break;
            case KW_SHIFT:
                Append({ShiftDown()});
                SetChord(false, false, true);
                break;
            case KW_CTRL_ALT:
                Append({CtrlDown(), AltDown()});
                SetChord(true, true, false);
                break;
            case KW_CTRL_SHIFT:
                Append({CtrlDown(), ShiftDown()});
                SetChord(false, true, true);
                break;
            case KW_ALT_SHIFT:
                // SHIFT goes down before ALT here, unlike in the three-key chord, where it comes
                // last. The lists are compared action by action, so this order matters.
                Append({ShiftDown(), AltDown()});
                SetChord(true, false, true);
                break;
            case KW_CTRL_ALT_SHIFT:
                Append({CtrlDown(), AltDown(), ShiftDown()});
                SetChord(true, true, true);
                break;
            case KW_REPEAT:
            case KW_DELAY:
                // Without a space there is no argument, and the keyword adds no action of its own
                // beyond the release above.
                if (space) {
                    // With no closing '>' the argument is the rest of the script but the count is
                    // 0, so r stays at its start and the same text is compiled again: "<DELAY 5"
                    // gives a delay of 5 and then a tap of '5'.
                    r += CKeystrokeEngine::ReadArgument(script_, argument, r);
                    // Text without a leading number reads as 0. Large values are cut to the 32-bit
                    // range, so 99999999999 becomes 2147483647.
                    const long long number = std::strtoll(argument.c_str(), nullptr, 10);
                    scratch_.arg = static_cast<std::int32_t>(
                        std::clamp<long long>(number, INT32_MIN, INT32_MAX));
                    actions_.push_back(scratch_);
                }
                SetChord(false, false, false);
                break;
            case KW_NO_CHANGE:
                SetChord(false, false, false);
                break;
        }
        return r;
    }

    const std::string& script_;
    ActionList actions_;
    KeyAction scratch_;
    bool alt_ = false;
    bool ctrl_ = false;
    bool shift_ = false;
    bool literal_ = false;
};

// Checks the ranges of press and op alone; whether the action fits the script is for the
// comparison with ReferenceCompiler.
bool IsWellFormed(const KeyAction& action) {
    return action.press >= PRESS_DOWN && action.press <= PRESS_TAP && action.op >= OP_KEY &&
           action.op <= OP_END_REPEAT;
}

// Members are built in order and destroyed in reverse, so platform_ has to follow sim_, whose
// parts it takes, and each test's engines live and die while it is in place.
class CompilerPropertyTest : public ::testing::Test {
protected:
    lk::SimPlatform sim_ = lk::MakeSimPlatform();
    lk::VirtualClock& clock_ = sim_.clock;
    const lk::UsLayout layout_{};
    lk::RecordingKeyboard& keyboard_ = sim_.keyboard;
    const lk::ScopedPlatform platform_{sim_.Parts()};
};

TEST_F(CompilerPropertyTest, RandomScriptsCompileToWellFormedActions) {
    // A fixed seed repeats the same scripts on every run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(20261215);
    std::uniform_int_distribution<std::size_t> length(0, 4096);
    std::size_t compiledBytes = 0;
    while (compiledBytes < 4'000'000) {
        const std::string script = RandomScript(random, length(random));
        compiledBytes += script.size();
        const CKeystrokeEngine engine(script);
        for (const KeyAction& action : engine.Actions()) {
            ASSERT_TRUE(IsWellFormed(action)) << "in script \"" << script << "\"";
            // Actions from OP_DELAY on carry no key, so they have no scan code to compare.
            if (action.op < OP_DELAY) {
                ASSERT_EQ(action.scan, layout_.MapVirtualKeyA(action.vk, MAPVK_VK_TO_VSC));
            }
        }
    }
}

TEST_F(CompilerPropertyTest, RandomScriptsCompileAsThePlainRulesSay) {
    std::mt19937 random(1215);
    std::uniform_int_distribution<std::size_t> length(0, 2048);
    std::size_t compiledBytes = 0;
    while (compiledBytes < 2'000'000) {
        const std::string script = RandomScript(random, length(random));
        compiledBytes += script.size();
        const CKeystrokeEngine engine(script);
        ASSERT_EQ(engine.Actions(), ReferenceCompiler(script).Compile())
            << "script \"" << script << "\"";
    }
}

TEST_F(CompilerPropertyTest, TextWithoutBracketsTapsAsAScriptAndTypesExactlyAsLiteralText) {
    std::mt19937 random(4711);
    std::uniform_int_distribution<std::size_t> length(0, 4096);
    std::size_t compiledBytes = 0;
    while (compiledBytes < 2'000'000) {
        std::string text = RandomScript(random, length(random));
        // With every '<' gone no keyword can begin, while '>' stays and must be tapped like any
        // other character.
        std::erase(text, '<');
        compiledBytes += text.size();
        const CKeystrokeEngine compiled(text);
        const CKeystrokeEngine literal(text, CKeystrokeEngine::LiteralText{});
        ASSERT_EQ(compiled.Actions(), TapAll(text)) << "text \"" << text << "\"";
        ASSERT_EQ(literal.Actions(), LiteralAll(text)) << "text \"" << text << "\"";
    }
}

// The brackets stay in this text, so keyword fragments must come out as characters.
TEST_F(CompilerPropertyTest, LiteralTextTypesEveryByteOnce) {
    std::mt19937 random(99);
    const std::string text = RandomScript(random, 1'000'000);
    const CKeystrokeEngine literal(text, CKeystrokeEngine::LiteralText{});
    // Modifiers around a control byte are separate down and up actions, so counting taps counts
    // one per byte.
    const auto taps =
        std::count_if(literal.Actions().begin(), literal.Actions().end(),
                      [](const KeyAction& action) { return action.press == PRESS_TAP; });
    EXPECT_EQ(static_cast<std::size_t>(taps), text.size());
    EXPECT_TRUE(std::all_of(literal.Actions().begin(), literal.Actions().end(),
                            [](const KeyAction& action) {
                                return action.op == OP_KEY || action.op == OP_TYPE_CHARACTER;
                            }));
}

TEST_F(CompilerPropertyTest, ReadArgumentMatchesAPlainSearch) {
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        const std::string script = RandomScript(random, 64);
        // Starting up to two places before or behind the script covers positions out of range on
        // both sides, where the result must be an empty argument and a count of 0.
        std::uniform_int_distribution<std::int32_t> start(
            -2, static_cast<std::int32_t>(script.size()) + 2);
        const std::int32_t from = start(random);
        std::string argument;
        const std::int32_t count = CKeystrokeEngine::ReadArgument(script, argument, from);

        std::string expectedArgument;
        std::int32_t expectedCount = 0;
        if (from >= 0 && static_cast<std::size_t>(from) < script.size()) {
            const std::size_t close = script.find('>', static_cast<std::size_t>(from));
            // The count includes the '>' but the argument does not: in "a b>c" from 2 the argument
            // is "b" and the count 2. Without a '>' the argument runs to the script's end and the
            // count is 0.
            const std::size_t end = close == std::string::npos ? script.size() : close;
            expectedArgument = script.substr(static_cast<std::size_t>(from), end - from);
            expectedCount =
                close == std::string::npos ? 0 : static_cast<std::int32_t>(end - from + 1);
        }
        ASSERT_EQ(count, expectedCount) << "\"" << script << "\" from " << from;
        ASSERT_EQ(argument, expectedArgument);
    }
}

}  // namespace
