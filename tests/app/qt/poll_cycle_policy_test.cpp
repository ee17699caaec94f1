// The poll cycle under an output policy other than the default: what it types, whether it types a
// held tag again, where the keys go, and what the bar window shows.

#include <QTest>
#include <fstream>
#include <sstream>
#include <string>

#include "app/output/id_format.h"
#include "engine/keystroke_engine.h"
#include "tests/app/qt/bar_window_fixture.h"
#include "tests/support/scratch_folder.h"

namespace lk {
namespace {

// Sends timer messages to a bar window by hand and compares the recorded keystrokes with the text
// in the window's field. RunTicks installs the policy before it opens the window, runs each cycle
// to its end and appends the field's text to fields, while the keys gather in the fixture's
// recorder. A test that calls RunTicks twice has to empty both between the runs. The last test
// makes the keyboard refuse the ID and also reads the log file.
const EmulatedTag kTag{ReaderFirmware::kIso15693, {0xE0, 0x04, 0x01, 0x50, 0x8A, 0x3C, 0x21, 0x7F}};
constexpr const char* kTagId = "E00401508A3C217F";

class PollCyclePolicy : public BarWindowFixture {
protected:
    // The policy sits in theApp and not in the fixture, so without this reset the next test would
    // start with the one set here.
    ~PollCyclePolicy() override { theApp.SetOutputPolicy(OutputPolicy{}); }

    // Runs `ticks` cycles of the bar window under `policy`, calling `beforeTick` before each.
    void RunTicks(
        const OutputPolicy& policy, int ticks,
        const std::function<void(int)>& beforeTick = [](int) {}) {
        theApp.SetOutputPolicy(policy);
        firmware.SetTags({kTag});
        RunBarWindow([&](CLarkspurDlg& dlg) {
            for (int tick = 0; tick < ticks; ++tick) {
                // The change comes before the timer message so that the cycle of the same tick
                // sees it. SendMessageA returns after the cycle, so FieldText then gives that
                // tick's result.
                beforeTick(tick);
                dlg.SendMessageA(WM_TIMER, CLarkspurDlg::kPollTimerId);
                fields.push_back(FieldText());
            }
            dlg.EndDialog(IDCANCEL);
        });
    }

    std::vector<std::string> fields;
};

TEST_F(PollCyclePolicy, TheTemplateAndFormatMakeTheTypedText) {
    OutputPolicy policy;
    policy.outputTemplate = OutputTemplate::Parse("[{id}]<TAB>");
    policy.format = IdFormat::kDecimal;
    RunTicks(policy, 1);
    // For this ID the digits are 16142028409830908287. The field keeps the written <TAB>, while
    // the keyboard types a real tab.
    const std::string decimal = HexToDecimal(kTagId);
    EXPECT_EQ(Typed(), "[" + decimal + "]\t");
    EXPECT_EQ(fields, std::vector<std::string>{"[" + decimal + "]<TAB>"});
}

TEST_F(PollCyclePolicy, OncePerPresentationTypesAHeldTagOnceAndAgainAfterItsAbsence) {
    OutputPolicy policy;
    policy.oncePerPresentation = true;
    policy.absentTicks = 2;
    // Held for 5 ticks, away for 1 (too short), back, away for 2, back.
    const std::string present = "11111011001";
    RunTicks(policy, static_cast<int>(present.size()), [&](int tick) {
        firmware.SetTags(present[static_cast<std::size_t>(tick)] == '1'
                             ? std::vector<EmulatedTag>{kTag}
                             : std::vector<EmulatedTag>{});
    });
    const std::string line = std::string(kTagId) + "\r\n";
    // With absentTicks at 2 only ticks 0 and 10 type: the gap at tick 5 is one tick long, the gap
    // at ticks 8 and 9 is two.
    EXPECT_EQ(Typed(), line + line);
    // A suppressed read still shows the ID: the tag is there.
    EXPECT_EQ(fields[4], line);
    EXPECT_EQ(fields[5], "----");
}

TEST_F(PollCyclePolicy, ATargetWindowIsBroughtToTheFrontAndAMissingOneGetsNothing) {
    const HWND editor =
        desktop.AddWindow({.title = "Report - Editor", .className = "Edit", .text = ""});
    const HWND other = desktop.AddWindow({.title = "Mail", .className = "Mail", .text = ""});
    desktop.SetForeground(other);
    OutputPolicy policy;
    // Matches "Report - Editor" although the case differs and it is just a part of the title, as
    // exactTitle is not set here.
    policy.targetTitle = "editor";
    RunTicks(policy, 1);
    EXPECT_EQ(Typed(), std::string(kTagId) + "\r\n");
    EXPECT_EQ(lk::GetForegroundWindow(), editor);

    // The editor is still in front from the first run, so an empty Typed() now shows that the keys
    // are withheld and not sent to whichever window has the focus.
    recorder.ClearEvents();
    fields.clear();
    policy.targetTitle = "Spreadsheet";
    RunTicks(policy, 1);
    EXPECT_EQ(Typed(), "");
    EXPECT_EQ(fields, std::vector<std::string>{std::string("No target window: ") + kTagId});
}

TEST_F(PollCyclePolicy, TheKeyDelayPacesTheKeysAndAFlashBlanksTheFieldAfterThem) {
    OutputPolicy policy;
    policy.keyDelayMs = 0;
    policy.flash = true;
    RunTicks(policy, 1);
    const std::string line = std::string(kTagId) + "\r\n";
    EXPECT_EQ(Typed(), line);
    EXPECT_EQ(fields, std::vector<std::string>{line});
    const std::vector<KeyEvent> events = recorder.Events();
    ASSERT_FALSE(events.empty());
    std::vector<DWORD> pauses;
    for (const VirtualClock::SleepRecord& sleep : clock.Sleeps()) {
        // Sleeps that began before the first key belong to the earlier part of the cycle, not to
        // the typing.
        if (sleep.startMs >= events.front().timeMs) {
            pauses.push_back(sleep.milliseconds);
        }
    }
    // A delay of 0 still records one sleep per key action, so the list starts with a zero for each
    // action.
    std::vector<DWORD> expected(
        CKeystrokeEngine(line, CKeystrokeEngine::LiteralText{}).Actions().size(), 0);
    expected.push_back(150);  // the blank field of the flash
    EXPECT_EQ(pauses, expected);
}

}  // namespace
}  // namespace lk

namespace lk {
namespace {

TEST_F(PollCyclePolicy, AnIdWithACharacterTheKeyboardCannotTypeIsNotTypedAtAllAndSaysWhyEachTime) {
    const ScratchFolder folder;
    OutputPolicy policy;
    policy.logFile = folder.File("reads.csv");
    std::u32string asked;
    keyboard.untypable = [&](std::u32string_view characters) {
        asked = characters;
        return std::string("the active layout \"Russian\" has no key for \"E\"");
    };
    RunTicks(policy, 2);
    // The hook refers to the local asked, and the keyboard belongs to the fixture, so the hook is
    // removed before asked goes out of scope.
    keyboard.untypable = nullptr;
    EXPECT_EQ(Typed(), "");
    // Every character of the ID is asked about; the template's line end is keys, not characters.
    EXPECT_EQ(asked, U"E00401508A3C217F");
    const std::string shown = "Not typed: the active layout \"Russian\" has no key for \"E\"";
    EXPECT_EQ(fields, (std::vector<std::string>{shown, shown}));
    std::ifstream log(policy.logFile);
    std::stringstream lines;
    lines << log.rdbuf();
    const std::string text = lines.str();
    std::size_t untypable = 0;
    // The leading comma ties the match to the start of a CSV field, and at + 1 moves past the last
    // hit so that the loop ends.
    for (std::size_t at = text.find(",untypable"); at != std::string::npos;
         at = text.find(",untypable", at + 1)) {
        ++untypable;
    }
    // Two ticks give two rows: the refusal is logged again for a tag that is still held.
    EXPECT_EQ(untypable, 2U) << text;
}

}  // namespace
}  // namespace lk
