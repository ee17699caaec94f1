// The bar window with PC/SC readers: the watch's reads typed on the window's thread through the
// same output policy as the module's, and the bar's texts for the readers' state.

#include <QTest>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/app/qt/bar_window_fixture.h"
#include "tests/support/scratch_folder.h"

namespace lk {
namespace {

const std::string kAcr = "ACS ACR122U PICC Interface 00 00";
// Four UID bytes, then the status word 90 00. kLine is the UID in hex with the line end that the
// default policy types after it.
const std::vector<std::uint8_t> kMifare = {0x04, 0xA2, 0x3B, 0x1C, 0x90, 0x00};
constexpr const char* kLine = "04A23B1C\r\n";

class PollCyclePcsc : public BarWindowFixture {
protected:
    PollCyclePcsc() { firmware.SetAttached(false); }
    // A policy set by a test would otherwise stay in theApp for the next one.
    ~PollCyclePcsc() override { theApp.SetOutputPolicy(OutputPolicy{}); }

    // Lets the window's loop run, and the watch's messages in, until the field shows `text`.
    static bool FieldShows(const std::string& text) {
        // Gives false after ten seconds, so a text that does not come fails the check instead of
        // hanging the test.
        return QTest::qWaitFor([&] { return FieldText() == text; }, 10000);
    }
    // Sends one poll tick by hand, which is handled before SendMessageA returns, and keeps the
    // field's text after it, so that a test can check the ticks in order once the window has
    // closed.
    void Tick(CLarkspurDlg& dlg) {
        dlg.SendMessageA(WM_TIMER, CLarkspurDlg::kPollTimerId);
        fields.push_back(FieldText());
    }

    SimSmartCard& smartCard = sim.smartCard;
    std::vector<std::string> fields;
    RecordingNotices& notices = sim.notices;
};

TEST_F(PollCyclePcsc, ACardIsTypedOnceAndTheBarNeverSaysNoTq9WhileAReaderIsThere) {
    smartCard.StartService();
    smartCard.PlugIn(kAcr);
    RunBarWindow([&](CLarkspurDlg& dlg) {
        EXPECT_TRUE(FieldShows("Waiting for a card"));
        Tick(dlg);
        smartCard.Present(kAcr, kMifare);
        EXPECT_TRUE(FieldShows(kLine));
        Tick(dlg);
        Tick(dlg);
        smartCard.TakeAway(kAcr);
        EXPECT_TRUE(FieldShows("Waiting for a card"));
        Tick(dlg);
        // Without a PC/SC reader the module's texts are back.
        smartCard.Unplug(kAcr);
        // How many ticks pass until the watch has noticed the unplugging is not fixed, so each try
        // sends one. Their texts go into fields too, which is why only its first four entries are
        // checked by position.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                Tick(dlg);
                return FieldText() == "No TQ9 Detected";
            },
            10000));
        dlg.EndDialog(IDCANCEL);
    });
    // Two ticks came while the card lay on the reader, and neither typed it again.
    EXPECT_EQ(Typed(), kLine);
    EXPECT_EQ(fields[0], "Waiting for a card");
    EXPECT_EQ(fields[1], kLine);
    EXPECT_EQ(fields[2], kLine);
    EXPECT_EQ(fields[3], "Waiting for a card");
    EXPECT_TRUE(notices.Reported().empty());
}

TEST_F(PollCyclePcsc, TypingEveryTickFormatsAndTheLogApplyToCardsToo) {
    const ScratchFolder folder;
    OutputPolicy policy;
    policy.oncePerPresentation = false;
    policy.format = IdFormat::kDecimalReversed;
    policy.outputTemplate = OutputTemplate::Parse("#{id}<TAB>");
    policy.logFile = folder.File("reads.csv");
    theApp.SetOutputPolicy(policy);
    smartCard.StartService();
    smartCard.PlugIn(kAcr);
    smartCard.Present(kAcr, kMifare);
    RunBarWindow([&](CLarkspurDlg& dlg) {
        // The UID bytes 04 A2 3B 1C reversed are 1C3BA204, which is 473670148 in decimal.
        EXPECT_TRUE(FieldShows("#473670148<TAB>"));
        Tick(dlg);
        Tick(dlg);
        dlg.EndDialog(IDCANCEL);
    });
    // Typed once when the card was first read and once for each of the two ticks.
    EXPECT_EQ(Typed(), "#473670148\t#473670148\t#473670148\t");
    std::ifstream log(policy.logFile);
    const std::string text{std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
    EXPECT_NE(text.find(",473670148,typed"), std::string::npos) << text;
}

TEST_F(PollCyclePcsc, PcscAloneLeavesTheModuleAloneAndTellsWhatIsMissing) {
    OutputPolicy policy;
    policy.readerKind = ReaderKind::kPcsc;
    theApp.SetOutputPolicy(policy);
    smartCard.SetNoServiceFix("install pcscd");
    // With the module attached, a count of no opens shows that it was left alone, not that it was
    // absent.
    firmware.SetAttached(true);
    RunBarWindow([&](CLarkspurDlg& dlg) {
        EXPECT_TRUE(FieldShows("No PC/SC reader"));
        Tick(dlg);
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(fields, std::vector<std::string>{"No PC/SC reader"});
    EXPECT_EQ(Opens(), 0);
    EXPECT_EQ(notices.Reported(),
              (std::vector<Notice>{{NoticeKind::kPortCondition, "install pcscd"}}));
}

TEST_F(PollCyclePcsc, TheModuleAloneNeverAsksTheSmartCardService) {
    OutputPolicy policy;
    policy.readerKind = ReaderKind::kTq9;
    theApp.SetOutputPolicy(policy);
    // Service, reader and card are all ready, so an untyped card is due to the policy and not to a
    // lack of anything to read.
    smartCard.StartService();
    smartCard.PlugIn(kAcr);
    smartCard.Present(kAcr, kMifare);
    RunBarWindow([&](CLarkspurDlg& dlg) {
        Tick(dlg);
        // Gives a watch, had one been started, time to act and to deliver its messages.
        QTest::qWait(50);
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(fields, std::vector<std::string>{"No TQ9 Detected"});
    EXPECT_EQ(smartCard.OpenContexts(), 0U);
    EXPECT_TRUE(smartCard.CardCalls().empty());
    EXPECT_EQ(Typed(), "");
}

}  // namespace
}  // namespace lk
