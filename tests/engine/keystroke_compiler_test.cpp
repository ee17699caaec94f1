/*
 * Checks what CKeystrokeEngine makes of its input on construction, be it a script or literal text,
 * and how it cuts out a keyword's argument. The fixture tests build an engine and compare its
 * action list with one put together from the action builders, so nothing is played back here. A
 * simulated platform has to be in place first, because the keyboard layout and the lock state are
 * consulted while the list is compiled. ReadArgument is static and is tested without that fixture.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/keystroke_engine.h"
#include "platform/sim/sim_platform.h"
#include "tests/engine/action_builders.h"

namespace {

using namespace engine_test;

class CompilerTest : public ::testing::Test {
protected:
    ActionList Compiled(const std::string& script) {
        const CKeystrokeEngine engine(script);
        return Comparable(engine.Actions());
    }
    // The LiteralText tag picks the constructor that looks for no keywords, so a "<" in the text
    // is a character like any other.
    ActionList CompiledLiteral(const std::string& text) {
        const CKeystrokeEngine engine(text, CKeystrokeEngine::LiteralText{});
        return Comparable(engine.Actions());
    }

    lk::SimPlatform sim_ = lk::MakeSimPlatform();
    lk::VirtualClock& clock_ = sim_.clock;
    const lk::UsLayout layout_{};
    lk::RecordingKeyboard& keyboard_ = sim_.keyboard;
    // Declared last on purpose: members are built in order and destroyed in reverse, so the
    // platform is installed once sim_ exists and is withdrawn before sim_ goes away.
    const lk::ScopedPlatform platform_{sim_.Parts()};
};

struct CompileCase {
    const char* name;
    std::string script;
    ActionList expected;
};

// A chord goes down where its keyword stands and comes up after the next key. In "<CTRL>A" the
// capital's own Shift therefore nests inside Ctrl, and in "<CTRL><FOO>" the chord covers only the
// "<", since FOO is no keyword and its letters are plain text. Another chord, a delay or a lock
// keyword with nothing to do releases it without a key.
TEST_F(CompilerTest, ScriptsCompileToTheirActionLists) {
    const KeyAction enter = TapKey(VK_RETURN);
    // Order counts in these lists, including releases: "<CTRL+ALT>1" lifts Alt before Ctrl, yet
    // "<CTRL+SHIFT>a" lifts Ctrl before Shift. An argument runs to the first ">", so "<REPEAT 3
    // <ENTER>" is one REPEAT of 3 and no Enter. Without a ">" the number is still read but the
    // argument is not consumed: "<DELAY 10" gives a delay of 10 and then types "10". Numbers
    // beyond the int range are clamped to INT_MAX or INT_MIN.
    const CompileCase cases[] = {
        // The compiled lists that show how the language reads.
        {"capitals", "AB", Join({{ShiftDown(), TapKey('A'), ShiftUp()}, Tap('B')})},
        {"chord", "<CTRL>c", {CtrlDown(), TapKey('C'), CtrlUp()}},
        {"chord around a capital",
         "<CTRL>A",
         {CtrlDown(), ShiftDown(), TapKey('A'), ShiftUp(), CtrlUp()}},
        {"two-key chord", "<CTRL+ALT>1", {CtrlDown(), AltDown(), TapKey('1'), AltUp(), CtrlUp()}},
        {"alt and shift",
         "<ALT+SHIFT>x",
         {ShiftDown(), AltDown(), TapKey('X'), AltUp(), ShiftUp()}},
        {"chord replaces chord",
         "<CTRL><ALT>x",
         {CtrlDown(), CtrlUp(), AltDown(), TapKey('X'), AltUp()}},
        {"chord on a named key", "<CTRL><ENTER>", {CtrlDown(), enter, CtrlUp()}},
        {"repeat",
         "<REPEAT 3>x<END_REPEAT>",
         {Counted(OP_REPEAT, 3), TapKey('X'), Counted(OP_END_REPEAT)}},
        {"delay", "<DELAY 250>", {Counted(OP_DELAY, 250)}},
        {"held shift",
         "<SHIFT_LOCK>ab<SHIFT_UNLOCK>",
         {Key(VK_SHIFT, PRESS_DOWN, OP_SHIFT_LOCK), TapKey('A'), TapKey('B'),
          Key(VK_SHIFT, PRESS_UP, OP_SHIFT_UNLOCK)}},
        {"argument dropped", "<ENTER extra text>", {enter}},
        {"lower case is text", "<enter>", TapAll("<enter>")},
        {"doubled bracket", "<<ENTER>", Join({Tap('<'), {enter}})},

        // Where a "<" opens no keyword.
        {"empty script", "", {}},
        {"bracket alone", "<", Tap('<')},
        {"bracket at the end", "ab<", TapAll("ab<")},
        {"empty keyword with argument", "< >", TapAll("< >")},
        {"empty keyword", "<>", TapAll("<>")},
        {"19 characters without terminator", "<ABCDEFGHIJKLMNOPQRS>",
         TapAll("<ABCDEFGHIJKLMNOPQRS>")},
        {"no terminator before the end", "<ENTER", TapAll("<ENTER")},
        {"unclosed argument", "<ENTER x", TapAll("<ENTER x")},
        {"unknown keyword with argument", "<FOO bar>x", TapAll("<FOO bar>x")},
        {"tab ends no keyword", "<ENTER\t>", TapAll("<ENTER\t>")},
        {"line break ends no keyword", "<ENTER\r\n>", TapAll("<ENTER\r\n>")},
        {"keyword after a false start", "<a<TAB>", Join({TapAll("<a"), {TapKey(VK_TAB)}})},

        // Chords meeting the end, text and other keywords.
        {"chord at the end stays down", "abc<CTRL>", Join({TapAll("abc"), {CtrlDown()}})},
        {"chord before no keyword", "<CTRL><FOO>",
         Join({{CtrlDown()}, Tap('<'), {CtrlUp()}, TapAll("FOO>")})},
        {"chord before a doubled bracket", "<SHIFT><<ENTER>",
         Join({{ShiftDown()}, Tap('<'), {ShiftUp(), enter}})},
        {"chord kept over an unclosed argument", "<CTRL><ENTER x",
         Join({{CtrlDown()}, Tap('<'), {CtrlUp()}, TapAll("ENTER x")})},
        {"chord with a dropped argument", "<CTRL><ENTER x>", {CtrlDown(), enter, CtrlUp()}},
        {"chord released before a delay",
         "<ALT><DELAY 5>x",
         {AltDown(), AltUp(), Counted(OP_DELAY, 5), TapKey('X')}},
        {"chord released by a bare repeat", "<CTRL><REPEAT>x", {CtrlDown(), CtrlUp(), TapKey('X')}},
        {"chord applied to a held modifier",
         "<CTRL><SHIFT_LOCK>",
         {CtrlDown(), Key(VK_SHIFT, PRESS_DOWN, OP_SHIFT_LOCK), CtrlUp()}},
        {"lock already as wanted releases the chord",
         "<CTRL><CAPSLOCK_OFF>x",
         {CtrlDown(), CtrlUp(), TapKey('X')}},
        {"three-key chord",
         "<CTRL+ALT+SHIFT>a",
         {CtrlDown(), AltDown(), ShiftDown(), TapKey('A'), AltUp(), CtrlUp(), ShiftUp()}},
        {"ctrl and shift",
         "<CTRL+SHIFT>a",
         {CtrlDown(), ShiftDown(), TapKey('A'), CtrlUp(), ShiftUp()}},
        {"chord before a byte with no key",
         "<CTRL>\x80",
         {CtrlDown(), ShiftDown(), CtrlDown(), AltDown(), TapKey(0xFF), AltUp(), CtrlUp(),
          ShiftUp(), CtrlUp()}},

        // Numbers of REPEAT and DELAY.
        {"argument up to the first bracket", "<REPEAT 3 <ENTER>", {Counted(OP_REPEAT, 3)}},
        {"negative delay", "<DELAY -5>", {Counted(OP_DELAY, -5)}},
        {"no number", "<DELAY abc>", {Counted(OP_DELAY, 0)}},
        {"blanks and sign", "<DELAY \t\v +42ms>", {Counted(OP_DELAY, 42)}},
        {"too large", "<DELAY 99999999999>", {Counted(OP_DELAY, INT_MAX)}},
        {"too small", "<REPEAT -99999999999>", {Counted(OP_REPEAT, INT_MIN)}},
        {"largest", "<DELAY 2147483647>", {Counted(OP_DELAY, INT_MAX)}},
        {"smallest", "<DELAY -2147483648>", {Counted(OP_DELAY, INT_MIN)}},
        {"bare repeat", "<REPEAT>", {}},
        {"bare delay", "<DELAY>x", {TapKey('X')}},
        {"unclosed delay types its argument", "<DELAY 10",
         Join({{Counted(OP_DELAY, 10)}, TapAll("10")})},
        {"unclosed repeat", "<REPEAT 2 x", Join({{Counted(OP_REPEAT, 2)}, TapAll("2 x")})},
        {"delay with an empty argument", "<DELAY >", {Counted(OP_DELAY, 0)}},

        // Control characters go through the layout like any other.
        {"line break and tab", "a\r\n\tb", TapAll("a\r\n\tb")},
    };
    for (const CompileCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Compiled(c.script), c.expected) << "script \"" << c.script << "\"";
    }
}

// Caps Lock starts off in a new fixture, so CAPSLOCK_ON needs a tap and CAPSLOCK_OFF compiles to
// nothing; once the toggle is set, the two swap.
TEST_F(CompilerTest, LockStateKeywordsReadTheStateAtCompileTime) {
    const ActionList tapCaps = {TapKey(VK_CAPITAL)};
    EXPECT_EQ(Compiled("<CAPSLOCK_ON>"), tapCaps);
    EXPECT_EQ(Compiled("<CAPSLOCK_OFF>"), ActionList{});

    keyboard_.SetToggle(VK_CAPITAL, true);
    EXPECT_EQ(Compiled("<CAPSLOCK_ON x>"), ActionList{});
    EXPECT_EQ(Compiled("<CAPSLOCK_OFF>"), tapCaps);

    const CKeystrokeEngine engine("<CAPSLOCK_OFF>");
    // The engine was built while the toggle was on, so its list must keep the tap even though the
    // state now matches the keyword.
    keyboard_.SetToggle(VK_CAPITAL, false);
    EXPECT_EQ(Comparable(engine.Actions()), tapCaps) << "the list does not follow the state";
}

// A script's characters go through the layout; literal text's printable characters are typed
// exactly and only its control bytes take keys.
TEST_F(CompilerTest, EveryByteCompilesThroughTheLayoutOrExactly) {
    // The counter is an int because a byte-sized one would wrap before reaching 256 and the loop
    // would not end. Byte 60, the "<", passes too, since a bracket on its own opens no keyword.
    for (int byte = 0; byte < 256; ++byte) {
        const std::string text(1, static_cast<char>(byte));
        SCOPED_TRACE("byte " + std::to_string(byte));
        EXPECT_EQ(Compiled(text), Tap(static_cast<char>(byte)));
        EXPECT_EQ(CompiledLiteral(text), LiteralAll(text));
    }
    EXPECT_EQ(CompiledLiteral("A\r\n\x80"),
              Join({{TypeExactly(U'A')}, Tap('\r'), Tap('\n'), {TypeExactly(U'\u20AC')}}));
    // The explicit length keeps the NUL and the "b" after it; built from the bare literal, the
    // string would end at "a".
    EXPECT_EQ(Compiled(std::string("a\0b", 3)), TapAll(std::string("a\0b", 3)));
}

TEST_F(CompilerTest, LiteralTextOpensNoKeyword) {
    const std::string texts[] = {
        "<ENTER>", "<CTRL>c", "<REPEAT 3>x<END_REPEAT>", "<DELAY 250>", "<", "E0040150A1B2C3D4\r\n",
    };
    for (const std::string& text : texts) {
        EXPECT_EQ(CompiledLiteral(text), LiteralAll(text)) << text;
    }
    EXPECT_EQ(CompiledLiteral(""), ActionList{});
}

TEST_F(CompilerTest, ModifierActionsCarryTheLayoutsScanCodes) {
    const CKeystrokeEngine engine("<CTRL+ALT>A");
    const ActionList& actions = engine.Actions();
    // An empty list would pass the loop below unchecked and make front() undefined, so the test
    // stops here instead.
    ASSERT_FALSE(actions.empty());
    for (const KeyAction& action : actions) {
        EXPECT_EQ(action.scan, layout_.MapVirtualKeyA(action.vk, MAPVK_VK_TO_VSC));
        EXPECT_EQ(action.arg, 0);
    }
    // A fixed number for Ctrl, the first key down, so the check does not rest on layout_ alone.
    EXPECT_EQ(actions.front().scan, 0x1DU);
}

// The count is how many characters to skip from start, closing bracket included. In "x<DELAY 50>y"
// the argument begins at 8 and the count is 3, so reading goes on at 11, the "y". A count of 0
// means no bracket was found or start lies outside the script, while 1 means an empty but closed
// argument.
struct ArgumentCase {
    std::string script;
    std::string argument;
    std::int32_t start;
    std::int32_t count;
};

TEST(ReadArgumentTest, CopiesUpToTheClosingBracket) {
    const ArgumentCase cases[] = {
        {"abc>def", "abc", 0, 4},
        {">", "", 0, 1},
        {"x<DELAY 50>y", "50", 8, 3},
        {"3 <ENTER>", "3 <ENTER", 0, 9},
        {"abc", "abc", 0, 0},
        {"abc", "bc", 1, 0},
        {"abc", "", 3, 0},
        {"abc", "", 4, 0},
        {"abc>", "", -1, 0},
        {"abc>", "", INT_MIN, 0},
        {std::string("a\0b>", 4), std::string("a\0b", 3), 0, 4},
        {"\xFF\x80>", "\xFF\x80", 0, 3},
    };
    for (const ArgumentCase& c : cases) {
        SCOPED_TRACE("\"" + c.script + "\" from " + std::to_string(c.start));
        // Filled beforehand so that the rows expecting an empty argument show that old content is
        // cleared, even for a start that is out of range.
        std::string argument = "left over";
        EXPECT_EQ(CKeystrokeEngine::ReadArgument(c.script, argument, c.start), c.count);
        EXPECT_EQ(argument, c.argument);
    }
}

}  // namespace
