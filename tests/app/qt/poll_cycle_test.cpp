// The poll cycle in the bar window on Qt, against the emulated reader and a recording keyboard.

#include <QAbstractButton>
#include <QTest>
#include <algorithm>
#include <vector>

#include "engine/keystroke_engine.h"
#include "tests/app/qt/bar_window_fixture.h"

namespace lk {
namespace {

using PollCycle = BarWindowFixture;

// ISO 15693 tag E0 04 01 50 8A 3C 21 7F: the module reports it least significant byte first, and
// the cycle types it most significant byte first.
const EmulatedTag kTag{ReaderFirmware::kIso15693, {0xE0, 0x04, 0x01, 0x50, 0x8A, 0x3C, 0x21, 0x7F}};
constexpr const char* kTagText = "E00401508A3C217F\r\n";

struct OutcomeCase {
    const char* name;
    std::function<void(EmulatedReader&)> arrange;
    const char* field;
    const char* typed;
    // The driver's last call: a cycle closes the device after every successful open.
    DriverOp lastCall;
};

TEST_F(PollCycle, EachOutcomeLeavesItsTextTypesOnlyAnIdAndLeavesNoDeviceOpen) {
    const std::vector<OutcomeCase> cases = {
        {"count failed", [](EmulatedReader& r) { r.SetCountFails(true); }, "No TQ9 Detected", "",
         DriverOp::CountDevices},
        {"no device", [](EmulatedReader& r) { r.Firmware().SetAttached(false); }, "No TQ9 Detected",
         "", DriverOp::CountDevices},
        {"probe failed", [](EmulatedReader& r) { r.Firmware().SetSilent(true); }, "No TQ9 Detected",
         "", DriverOp::Close},
        {"open failed", [](EmulatedReader& r) { r.SetOpenFails(true); }, "--- NO DATA ---", "",
         DriverOp::OpenByDescription},
        {"no tag", [](EmulatedReader&) {}, "----", "", DriverOp::Close},
        {"tag read", [](EmulatedReader& r) { r.Firmware().SetTags({kTag}); }, kTagText, kTagText,
         DriverOp::Close},
        // Typed, these bytes would be CTRL+SHIFT+2, CTRL+ALT+SHIFT+0xFF, CTRL+S, Esc, CTRL+A
        // and CTRL+W.
        {"control bytes from the reader",
         [](EmulatedReader& r) {
             r.Firmware().OverrideAnswer(ReaderFirmware::kInventory15693Command,
                                         std::string("[\x01\x17\x13\x1B\x00\xCC,5C]\r\n>", 14));
         },
         "----", "", DriverOp::Close},
    };
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(c.name);
        SimPlatform caseSim =
            MakeSimPlatform({.statusDisplay = &display, .dialogToolkit = &toolkit});
        const ScopedPlatform casePlatform(caseSim.Parts());
        EmulatedReader& caseReader = caseSim.reader;
        const RecordingKeyboard& caseKeyboard = caseSim.keyboard;
        c.arrange(caseReader);
        RunBarWindow([&](CLarkspurDlg& dlg) {
            dlg.SendMessageA(WM_TIMER, CLarkspurDlg::kPollTimerId);
            EXPECT_EQ(FieldText(), c.field);
            dlg.EndDialog(IDCANCEL);
        });
        EXPECT_EQ(TypedText(caseKeyboard.Events(), layout), c.typed);
        if (std::string(c.typed).empty()) {
            EXPECT_TRUE(caseKeyboard.Events().empty());
        }
        EXPECT_FALSE(caseReader.IsOpen());
        const std::vector<DriverCall> calls = caseReader.Calls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().op, c.lastCall);
    }
}

TEST_F(PollCycle, TheIdIsShownRepaintedBeforeTheFirstKeyIsTyped) {
    firmware.SetTags({kTag});
    std::vector<QString> painted;
    std::string shownAtFirstKey;
    std::string paintedAtFirstKey;
    keyboard.onEvent = [&](BYTE, DWORD) {
        if (shownAtFirstKey.empty()) {
            shownAtFirstKey = FieldText();
            paintedAtFirstKey = painted.empty() ? "" : painted.back().toStdString();
        }
    };
    RunBarWindow([&](CLarkspurDlg& dlg) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
        QLineEdit* field = Field();
        // Records the text each paint of the field draws.
        struct PaintSpy : QObject {
            std::vector<QString>* texts = nullptr;
            bool eventFilter(QObject* watched, QEvent* event) override {
                if (event->type() == QEvent::Paint) {
                    texts->push_back(static_cast<QLineEdit*>(watched)->text());
                }
                return false;
            }
        } spy;
        spy.texts = &painted;
        field->installEventFilter(&spy);
        dlg.SendMessageA(WM_TIMER, CLarkspurDlg::kPollTimerId);
        field->removeEventFilter(&spy);
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(shownAtFirstKey, kTagText);
    EXPECT_EQ(paintedAtFirstKey, kTagText);
    EXPECT_EQ(Typed(), kTagText);
}

TEST_F(PollCycle, EveryKeyActionOfTheIdIsFollowedByTenMillisecondsAndNothingElsePacesIt) {
    firmware.SetTags({kTag});
    RunBarWindow([&](CLarkspurDlg& dlg) {
        dlg.SendMessageA(WM_TIMER, CLarkspurDlg::kPollTimerId);
        dlg.EndDialog(IDCANCEL);
    });
    const std::vector<KeyEvent> events = recorder.Events();
    ASSERT_FALSE(events.empty());
    const std::size_t actions =
        CKeystrokeEngine(kTagText, CKeystrokeEngine::LiteralText{}).Actions().size();
    std::vector<DWORD> pauses;
    for (const VirtualClock::SleepRecord& sleep : clock.Sleeps()) {
        if (sleep.startMs >= events.front().timeMs) {
            pauses.push_back(sleep.milliseconds);
        }
    }
    EXPECT_EQ(pauses, std::vector<DWORD>(actions, 10));
}

TEST_F(PollCycle, ATagHeldAtTheReaderIsTypedOnEveryTick) {
    firmware.SetTags({kTag});
    int enters = 0;
    keyboard.onEvent = [&](BYTE vk, DWORD flags) {
        // CR and LF are an Enter each: close once the second tick's cycle has returned.
        if (vk == VK_RETURN && (flags & KEYEVENTF_KEYUP) != 0 && ++enters == 4) {
            QTimer::singleShot(0, [] { QTest::keyClick(Field(), Qt::Key_Escape); });
        }
    };
    // The ticks come from the window's own timer.
    RunBarWindow([](CLarkspurDlg&) {});
    EXPECT_EQ(Typed(), std::string(kTagText) + kTagText);
    EXPECT_EQ(Opens(), 2);
}

TEST_F(PollCycle, AfterTheTagHasGoneTheNextTickShowsNoTag) {
    firmware.SetTags({kTag});
    RunBarWindow([&](CLarkspurDlg& dlg) {
        dlg.SendMessageA(WM_TIMER, CLarkspurDlg::kPollTimerId);
        EXPECT_EQ(FieldText(), kTagText);
        firmware.SetTags({});
        dlg.SendMessageA(WM_TIMER, CLarkspurDlg::kPollTimerId);
        EXPECT_EQ(FieldText(), "----");
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(Typed(), kTagText);
}

TEST_F(PollCycle, ATimerMessageWithAnotherIdRunsAFullCycle) {
    firmware.SetTags({kTag});
    RunBarWindow([&](CLarkspurDlg& dlg) {
        dlg.SendMessageA(WM_TIMER, 7);
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(Typed(), kTagText);
    EXPECT_FALSE(reader.IsOpen());
}

TEST_F(PollCycle, AClickOnXDuringACycleTakesEffectAfterItAndNoCycleFollows) {
    firmware.SetTags({kTag});
    bool clicked = false;
    keyboard.onEvent = [&](BYTE, DWORD) {
        if (!clicked) {
            clicked = true;
            QMetaObject::invokeMethod(Control<QPushButton>(IDC_CLOSE_BUTTON),
                                      &QAbstractButton::click, Qt::QueuedConnection);
        }
    };
    const INT_PTR result = RunBarWindow(
        [&](CLarkspurDlg& dlg) { dlg.SendMessageA(WM_TIMER, CLarkspurDlg::kPollTimerId); });
    EXPECT_EQ(result, IDOK);
    // The cycle ran to its end: the whole ID typed and the device closed.
    EXPECT_EQ(Typed(), kTagText);
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(Opens(), 1);
}

// The ID comes from the reader's answer; a forged answer must not be able to press keys by name,
// pause the typing or repeat it. It cannot carry a '>', which ends the answer, but "DELAY" and
// "REPEAT" keywords take their argument up to the end of the text when no '>' follows.
TEST_F(PollCycle, AnIdThatLooksLikeKeywordsIsTypedCharacterByCharacter) {
    const std::string forgedId = "<DELAY 9000 <ESC";
    ASSERT_NE(CKeystrokeEngine(forgedId + "\r\n").Actions(),
              CKeystrokeEngine(forgedId + "\r\n", CKeystrokeEngine::LiteralText{}).Actions())
        << "the forged ID must mean keywords to the script compiler";
    // The module reports the ID's two-character pairs in reverse order.
    std::string reported;
    for (std::size_t pair = forgedId.size(); pair >= 2; pair -= 2) {
        reported += forgedId.substr(pair - 2, 2);
    }
    firmware.OverrideAnswer(ReaderFirmware::kInventory15693Command,
                            "Inventory request.\r\n[" + reported + ",40]\r\n>");
    clock.ClearSleeps();
    RunBarWindow([&](CLarkspurDlg& dlg) {
        dlg.SendMessageA(WM_TIMER, CLarkspurDlg::kPollTimerId);
        EXPECT_EQ(FieldText(), forgedId + "\r\n");
        dlg.EndDialog(IDCANCEL);
    });
    const std::vector<KeyEvent> events = recorder.Events();
    EXPECT_EQ(TypedText(events, layout), forgedId + "\r\n");
    EXPECT_TRUE(std::none_of(events.begin(), events.end(), [](const KeyEvent& e) {
        return e.vk == VK_ESCAPE;
    })) << DescribeEvents(events);
    for (const VirtualClock::SleepRecord& sleep : clock.Sleeps()) {
        EXPECT_LE(sleep.milliseconds, 250U) << "a pause of the forged ID's making";
    }
}

}  // namespace
}  // namespace lk
