// The bar window typing what is written on a tag: the Text and URI records of a card at a PC/SC
// reader, typed exactly or not at all, and what the bar and the read log say when not.

#include <QTest>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/sim/sim_nfc_tags.h"
#include "tests/app/qt/bar_window_fixture.h"
#include "tests/reader/ndef_samples.h"
#include "tests/support/scratch_folder.h"

namespace lk {
namespace {

const std::string kAcr = "ACS ACR122U PICC Interface 00 00";
// The card's answer to the request for its UID: seven UID bytes, then the status word 90 00 for
// success. kUid is those seven bytes in hex, without the status.
const std::vector<std::uint8_t> kUltralight = {0x04, 0x52, 0x6A, 0x8A, 0x3C,
                                               0x21, 0x80, 0x90, 0x00};
constexpr const char* kUid = "04526A8A3C2180";

class PollCycleNdef : public BarWindowFixture {
protected:
    // The module is detached and the card reader plugged in before a test opens the window, so
    // reads come from the card reader unless a test attaches the module again.
    PollCycleNdef() {
        firmware.SetAttached(false);
        smartCard.StartService();
        smartCard.PlugIn(kAcr);
    }
    // theApp outlives the fixture, so a policy left in it would carry this test's template and log
    // path into the next test.
    ~PollCycleNdef() override { theApp.SetOutputPolicy(OutputPolicy{}); }

    // Presents an NTAG213 holding `message` under `templateText`, and returns what the bar shows
    // once the card was handled; the read log's line is in `logged`.
    std::string PresentUnder(const std::string& templateText, const Bytes& message,
                             const std::string& language = "") {
        // A Type 2 tag keeps the message in a TLV block; FE is the terminator after the last
        // block.
        return PresentTagUnder(templateText,
                               Type2Tag(NtagMemory(kNtag213, Concat({NdefTlv(message), {0xFE}}))),
                               language);
    }

    // The same for any tag the reader answers for.
    std::string PresentTagUnder(const std::string& templateText, SimSmartCard::Responder tag,
                                const std::string& language = "") {
        // Each call has a folder, and so a log, of its own. The log has to be read before the
        // function returns and the folder object goes.
        const ScratchFolder folder;
        OutputPolicy policy;
        policy.outputTemplate = OutputTemplate::Parse(templateText);
        policy.logFile = folder.File("reads.csv");
        policy.ndefLanguage = language;
        theApp.SetOutputPolicy(policy);
        std::string shown;
        RunBarWindow([&](CLarkspurDlg& dlg) {
            // The wait after PresentTag stops at the first text other than "Waiting for a card".
            // Without this wait before it, the text the window starts with would end that one at
            // once.
            EXPECT_TRUE(QTest::qWaitFor([] { return FieldText() == "Waiting for a card"; }, 10000));
            smartCard.PresentTag(kAcr, kUltralight, std::move(tag));
            EXPECT_TRUE(QTest::qWaitFor([] { return FieldText() != "Waiting for a card"; }, 10000));
            shown = FieldText();
            dlg.EndDialog(IDCANCEL);
        });
        std::ifstream log(policy.logFile);
        logged = {std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
        return shown;
    }

    // The characters typed exactly, in order.
    std::u32string Characters() const {
        std::u32string characters;
        for (const KeyEvent& event : recorder.Events()) {
            // Key presses have character 0, so a template's <TAB> and <ENTER> are left out here
            // and appear in Typed() only.
            if (event.character != 0) {
                characters.push_back(event.character);
            }
        }
        return characters;
    }

    SimSmartCard& smartCard = sim.smartCard;
    RecordingNotices& notices = sim.notices;
    std::string logged;
};

TEST_F(PollCycleNdef, TheTextRecordIsTypedExactlyAndNeverAsKeywords) {
    const Bytes message = Concat({TextRecord("en", "part <ENTER>{id}", true, false),
                                  TextRecord("de", "Grüße — 東京 #42", false, false),
                                  UriRecord(0x04, "example.com/a?b=1", false, true)});
    EXPECT_EQ(PresentUnder("{text}<TAB>{uri}<TAB>{id}<ENTER>", message, "de"),
              "Grüße — 東京 #42<TAB>https://example.com/a?b=1<TAB>04526A8A3C2180<ENTER>");
    // Every character of the tag's records is typed exactly, the keywords as keys.
    EXPECT_EQ(Characters(), U"Grüße — 東京 #42https://example.com/a?b=104526A8A3C2180");
    // Typed() gives Windows-1252 bytes: FC, DF and 97 are ü, ß and the dash, and the two
    // characters without a code there become "?". The literal is split because the e would
    // otherwise be read as part of the hex escape.
    EXPECT_EQ(Typed(),
              "Gr\xFC\xDF"
              "e \x97 ?? #42\thttps://example.com/a?b=1\t04526A8A3C2180\r");
    EXPECT_NE(logged.find(std::string(",") + kUid + ",typed"), std::string::npos) << logged;
    EXPECT_TRUE(notices.Reported().empty());
}

TEST_F(PollCycleNdef, AType4TagIsTypedLikeAType2TagAndOneTakenAwayMidReadTypesNothing) {
    const std::string text = "Grüße — 東京 #42, Lager 7, Regal 12, Fach 3";
    const Bytes message = TextRecord("de", text);
    Type4Files files;
    // The shortest reads a tag may ask for: the message takes several, and the card can go
    // between two of them.
    files.mle = 0x0F;
    // The file starts with the message length in two bytes. The high one is fixed at 0, so the
    // message must stay below 256 bytes. The text alone takes 49 bytes in UTF-8, which at 15 bytes
    // a read needs at least four reads.
    files.ndefFile = Concat({{0x00, static_cast<std::uint8_t>(message.size())}, message});
    // Built after mle is set, because the container tells the reader that limit.
    files.capabilityContainer = Type4CapabilityContainer(files, 0x0100);
    EXPECT_EQ(PresentTagUnder("{text}", Type4Tag(files)), text);
    EXPECT_EQ(Characters(), U"Grüße — 東京 #42, Lager 7, Regal 12, Fach 3");
    smartCard.TakeAway(kAcr);

    // Gone after the first part of the message: nothing of it is typed, and the user is told it
    // went too soon.
    files.commandsBeforeRemoval = 7;
    const auto disconnects = [this] {
        const std::vector<std::string> calls = smartCard.CardCalls();
        return std::count(calls.begin(), calls.end(), "disconnect leave");
    };
    // The first card's calls are still in the list, so the count is taken before the second card
    // is presented.
    const auto before = disconnects();
    RunBarWindow([&](CLarkspurDlg& dlg) {
        EXPECT_TRUE(QTest::qWaitFor([] { return FieldText() == "Waiting for a card"; }, 10000));
        smartCard.PresentTag(kAcr, kUltralight, Type4Tag(files));
        EXPECT_TRUE(QTest::qWaitFor([&] { return disconnects() > before; }, 10000));
        // A message from the watch may still be on its way after the disconnect; running the loop
        // a little longer lets a wrong text show up before the check.
        QTest::qWait(200);
        EXPECT_EQ(FieldText(), "Waiting for a card");
        dlg.EndDialog(IDCANCEL);
    });
    // The recorder still holds the first card's characters, so the same text as before means that
    // nothing was added.
    EXPECT_EQ(Characters(), U"Grüße — 東京 #42, Lager 7, Regal 12, Fach 3");
    EXPECT_EQ(notices.Texts(NoticeKind::kReadNotTyped),
              (std::vector<std::string>{std::string("the tag ") + kUid +
                                        " was not typed: the card was taken away while its NDEF "
                                        "message was read"}));
}

TEST_F(PollCycleNdef, AKeywordWrittenOnTheTagIsTypedAsItsCharacters) {
    EXPECT_EQ(PresentUnder("{text}", TextRecord("en", "<ENTER>{id}<CTRL>")), "<ENTER>{id}<CTRL>");
    EXPECT_EQ(Characters(), U"<ENTER>{id}<CTRL>");
}

TEST_F(PollCycleNdef, ATagWithoutTheRecordOrWithTextThatMayNotBeTypedTypesNothing) {
    struct Case {
        const char* name;
        const char* templateText;
        Bytes message;
        const char* shown;
        const char* outcome;
    };
    // Two of the templates also ask for {id}, which was read, yet nothing may be typed in part. In
    // the chunked case B1 has the chunk flag, 20, set. In the last case C3 opens a two-byte
    // sequence that 28 cannot continue.
    const Case cases[] = {
        {"no text record", "{id}:{text}", UriRecord(0x00, "urn:x"),
         "Not typed: the tag has no Text record", "no-record"},
        {"no URI record", "{uri}", TextRecord("en", "x"), "Not typed: the tag has no URI record",
         "no-record"},
        {"right-to-left override", "{id}{text}", TextRecord("en", "abc\xE2\x80\xAEgpj.exe"),
         "Not typed: the tag's text holds U+202E at character 4", "refused"},
        {"newline", "{text}", TextRecord("en", "a\nb"),
         "Not typed: the tag's text holds U+000A at character 2", "refused"},
        {"chunked",
         "{text}",
         {0xB1, 0x01, 0x01, 'T', 0x00, 0x51, 0x00, 0x00},
         "Not typed: record 1 on the tag is chunked",
         "refused"},
        {"bad UTF-8", "{text}", WellKnown('T', {0x00, 'a', 0xC3, 0x28}),
         "Not typed: the tag's text is not valid UTF-8", "refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string shown = PresentUnder(c.templateText, c.message);
        EXPECT_EQ(shown.rfind(c.shown, 0), 0U) << shown;
        EXPECT_NE(logged.find(std::string(",") + kUid + "," + c.outcome), std::string::npos)
            << logged;
        // The next case starts by waiting for "Waiting for a card", so this card has to go first.
        smartCard.TakeAway(kAcr);
    }
    EXPECT_EQ(Typed(), "");
    EXPECT_EQ(notices.Texts(NoticeKind::kReadNotTyped).size(), std::size(cases));
    // The same count as for kReadNotTyped alone, so no notice of another kind came.
    EXPECT_EQ(notices.Reported().size(), std::size(cases));
}

TEST_F(PollCycleNdef, AUidOnlyTemplateSendsTheCardNothingButGetData) {
    PresentUnder("{id}\r\n", TextRecord("en", "x"));
    EXPECT_EQ(Typed(), std::string(kUid) + "\r\n");
    // The list is compared whole, so one more transmit, such as a read of the tag's memory, would
    // fail the test.
    EXPECT_EQ(smartCard.CardCalls(),
              (std::vector<std::string>{"connect " + kAcr + " shared T0|T1",
                                        "transmit FF CA 00 00 00", "disconnect leave"}));
}

TEST_F(PollCycleNdef, TheModuleReadsNoRecordsSoATemplateAskingForThemTypesNothing) {
    const ScratchFolder folder;
    OutputPolicy policy;
    policy.readerKind = ReaderKind::kTq9;
    policy.outputTemplate = OutputTemplate::Parse("{id} {text}");
    policy.logFile = folder.File("reads.csv");
    theApp.SetOutputPolicy(policy);
    // Undoes the constructor's detaching, since here the module is the reader.
    firmware.SetAttached(true);
    firmware.SetTags(
        {{ReaderFirmware::kIso15693, {0xE0, 0x04, 0x01, 0x50, 0x8A, 0x3C, 0x21, 0x7F}}});
    std::string shown;
    RunBarWindow([&](CLarkspurDlg& dlg) {
        // SendMessageA returns after the tick was handled, so the field can be read at once
        // without waiting.
        dlg.SendMessageA(WM_TIMER, CLarkspurDlg::kPollTimerId);
        shown = FieldText();
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(shown, "Not typed: this reader reads no NDEF records for {text} or {uri}");
    EXPECT_EQ(Typed(), "");
    std::ifstream log(policy.logFile);
    const std::string text{std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
    // The ID is logged even though the template's {id} was not typed.
    EXPECT_NE(text.find(",E00401508A3C217F,no-record"), std::string::npos) << text;
}

}  // namespace
}  // namespace lk
