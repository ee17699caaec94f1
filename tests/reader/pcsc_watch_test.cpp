#include "reader/pcsc_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/sim/sim_nfc_tags.h"
#include "platform/sim/sim_smart_card.h"
#include "tests/reader/ndef_samples.h"

namespace lk {
namespace {

using Kind = PcscEvent::Kind;

const std::string kAcr = "ACS ACR122U PICC Interface 00 00";
const std::string kOmnikey = "HID Global OMNIKEY 5427 CK 01 00";
const std::vector<std::uint8_t> kMifare = {0x04, 0xA2, 0x3B, 0x1C, 0x90, 0x00};
const std::vector<std::uint8_t> kUltralight = {0x04, 0x52, 0x6A, 0x8A, 0x3C,
                                               0x21, 0x80, 0x90, 0x00};

PcscEvent Readers(std::size_t count) {
    return {Kind::kReaders, "", "", count};
}
PcscEvent Read(const std::string& reader, const std::string& uid) {
    return {Kind::kRead, reader, uid};
}
PcscEvent Removed(const std::string& reader) {
    return {Kind::kRemoved, reader, ""};
}

// Turn by turn, a missing service is tried again on the next turn.
const PcscWatchOptions kStepByStep{.nameFilter = "", .requested = false, .retryMs = 0};

const std::vector<std::string> kOneRead = {"connect " + kAcr + " shared T0|T1",
                                           "transmit FF CA 00 00 00", "disconnect leave"};

class PcscWatchTest : public ::testing::Test {
protected:
    explicit PcscWatchTest(SimSmartCard::Flavour flavour = SimSmartCard::Flavour::kPcscLite)
        : card(flavour) {
        card.SetWaitsBlock(false);
    }

    // A few turns of the watch, and what they queued: more turns than any change needs, so a
    // change reported twice, or a report on a turn without a change, shows.
    static std::vector<PcscEvent> Turns(PcscWatch& watch) {
        for (int turn = 0; turn < 4; ++turn) {
            watch.Step();
        }
        return watch.TakeEvents();
    }

    SimSmartCard card;
};

TEST_F(PcscWatchTest, ACardIsReadOnceWhenPresentedAndAgainAfterItWasTakenAway) {
    card.StartService();
    card.PlugIn(kAcr);
    PcscWatch watch(card, kStepByStep);
    EXPECT_EQ(Turns(watch), std::vector<PcscEvent>{Readers(1)});

    card.Present(kAcr, kMifare);
    EXPECT_EQ(Turns(watch), std::vector<PcscEvent>{Read(kAcr, "04A23B1C")});
    EXPECT_EQ(card.CardCalls(), kOneRead);
    // Lying on the reader it is not read again.
    EXPECT_EQ(Turns(watch), std::vector<PcscEvent>{});

    card.TakeAway(kAcr);
    EXPECT_EQ(Turns(watch), std::vector<PcscEvent>{Removed(kAcr)});
    card.Present(kAcr, kUltralight);
    EXPECT_EQ(Turns(watch), std::vector<PcscEvent>{Read(kAcr, "04526A8A3C2180")});
    EXPECT_EQ(card.CardCalls().size(), 2 * kOneRead.size());
}

TEST_F(PcscWatchTest, ACardAlreadyLyingOnTheReaderIsReadAtTheStart) {
    card.StartService();
    card.PlugIn(kAcr);
    card.Present(kAcr, kMifare);
    PcscWatch watch(card, kStepByStep);
    EXPECT_EQ(Turns(watch), (std::vector<PcscEvent>{Readers(1), Read(kAcr, "04A23B1C")}));
}

TEST_F(PcscWatchTest, ReadersPluggedInAndOutAreFollowed) {
    card.StartService();
    PcscWatch watch(card, kStepByStep);
    EXPECT_EQ(Turns(watch), std::vector<PcscEvent>{Readers(0)});
    card.PlugIn(kAcr);
    card.PlugIn(kOmnikey);
    EXPECT_EQ(Turns(watch), std::vector<PcscEvent>{Readers(2)});
    card.Present(kOmnikey, kUltralight);
    card.Present(kAcr, kMifare);
    EXPECT_EQ(Turns(watch),
              (std::vector<PcscEvent>{Read(kAcr, "04A23B1C"), Read(kOmnikey, "04526A8A3C2180")}));
    // A reader pulled out with its card: the card is gone too.
    card.Unplug(kAcr);
    EXPECT_EQ(Turns(watch), (std::vector<PcscEvent>{Removed(kAcr), Readers(1)}));
}

TEST_F(PcscWatchTest, TheNameFilterKeepsOtherReadersOutInAnyCase) {
    card.StartService();
    card.PlugIn(kAcr);
    card.PlugIn(kOmnikey);
    PcscWatch watch(card, {.nameFilter = "acr122U", .requested = false, .retryMs = 0});
    EXPECT_EQ(Turns(watch), std::vector<PcscEvent>{Readers(1)});
    card.Present(kOmnikey, kUltralight);
    EXPECT_EQ(Turns(watch), std::vector<PcscEvent>{});
    EXPECT_TRUE(card.CardCalls().empty());
    card.Present(kAcr, kMifare);
    EXPECT_EQ(Turns(watch), std::vector<PcscEvent>{Read(kAcr, "04A23B1C")});
}

TEST_F(PcscWatchTest, ABadAnswerIsSaidOncePerCardAndNothingIsRead) {
    const struct {
        const char* name;
        std::vector<std::uint8_t> answer;
        bool mute;
        const char* why;
    } cases[] = {
        {"end of data", {0x04, 0xA2, 0x62, 0x82}, false, "(62 82)"},
        {"wrong length", {0x6C, 0x04}, false, "(6C 04)"},
        {"no information", {0x63, 0x00}, false, "(63 00)"},
        {"not supported", {0x6A, 0x81}, false, "(6A 81)"},
        {"short", {0x90}, false, "too short"},
        {"short UID", {1, 2, 3, 0x90, 0x00}, false, "3 bytes"},
        {"long UID", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0x90, 0x00}, false, "11 bytes"},
        {"mute", {}, true, "does not answer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimSmartCard model;
        model.SetWaitsBlock(false);
        model.StartService();
        model.PlugIn(kAcr);
        PcscWatch watch(model, kStepByStep);
        Turns(watch);
        for (int presentation = 0; presentation < 2; ++presentation) {
            model.Present(kAcr, c.answer, c.mute);
            const std::vector<PcscEvent> events = Turns(watch);
            ASSERT_EQ(events.size(), 1U);
            EXPECT_EQ(events[0].kind, Kind::kUnread);
            EXPECT_EQ(events[0].reader, kAcr);
            EXPECT_NE(events[0].text.find(c.why), std::string::npos) << events[0].text;
            model.TakeAway(kAcr);
            EXPECT_EQ(Turns(watch), std::vector<PcscEvent>{Removed(kAcr)});
        }
        const std::vector<std::string> calls = model.CardCalls();
        if (c.mute) {
            EXPECT_TRUE(calls.empty());
        } else {
            EXPECT_EQ(calls.size(), 2 * kOneRead.size());
            EXPECT_EQ(calls.back(), "disconnect leave");
        }
    }
}

// Every wait hands back the whole event state, the event count in its high word with it, so
// with nothing happening each wait ends in its timeout; and what a timed-out wait leaves in the
// event states is no change.
TEST_F(PcscWatchTest, WithNothingHappeningEveryWaitTimesOutAndATimeoutIsNoChange) {
    card.StartService();
    card.PlugIn(kAcr);
    card.PlugIn(kOmnikey);
    card.Present(kAcr, kMifare);
    PcscWatch watch(card, kStepByStep);
    Turns(watch);
    const int changes = card.Changes();
    const int timeouts = card.Timeouts();
    EXPECT_EQ(Turns(watch), std::vector<PcscEvent>{});
    EXPECT_EQ(card.Changes(), changes);
    EXPECT_EQ(card.Timeouts(), timeouts + 4);
}

TEST_F(PcscWatchTest, PcscdGoneAndBackIsToldOnceAndReadingResumes) {
    card.SetNoServiceFix("install pcscd");
    PcscWatch watch(card, {.nameFilter = "", .requested = true, .retryMs = 0});
    EXPECT_EQ(Turns(watch),
              (std::vector<PcscEvent>{{Kind::kNotice, "", "install pcscd"}, Readers(0)}));
    EXPECT_EQ(Turns(watch), std::vector<PcscEvent>{});

    card.StartService();
    card.PlugIn(kAcr);
    card.Present(kAcr, kMifare);
    EXPECT_EQ(Turns(watch), (std::vector<PcscEvent>{Readers(1), Read(kAcr, "04A23B1C")}));

    // Restarted: the old context is dead, and the card on the reader is read in the new one.
    card.StopService();
    EXPECT_EQ(Turns(watch), (std::vector<PcscEvent>{Removed(kAcr), Readers(0)}));
    EXPECT_EQ(card.OpenContexts(), 0U);
    card.StartService();
    EXPECT_EQ(Turns(watch), (std::vector<PcscEvent>{Readers(1), Read(kAcr, "04A23B1C")}));
    EXPECT_EQ(card.OpenContexts(), 1U);
}

// Two cards arrive in one change and the service is gone when the first is read: the rest of the
// change belongs to the dead context, and both cards are read in the next one.
TEST_F(PcscWatchTest, TheServiceGoingDuringAReadEndsTheChangeAndTheNextContextReadsOn) {
    card.StartService();
    card.PlugIn(kAcr);
    card.PlugIn(kOmnikey);
    PcscWatch watch(card, kStepByStep);
    Turns(watch);
    card.Present(kAcr, kMifare);
    card.Present(kOmnikey, kUltralight);
    card.FailConnects(scard::kNoService);
    watch.Step();
    EXPECT_EQ(watch.TakeEvents(), (std::vector<PcscEvent>{Removed(kAcr), Readers(0)}));
    card.FailConnects(scard::kSuccess);
    EXPECT_EQ(Turns(watch), (std::vector<PcscEvent>{Readers(2), Read(kAcr, "04A23B1C"),
                                                    Read(kOmnikey, "04526A8A3C2180")}));
}

TEST_F(PcscWatchTest, WithoutPcscAskedForAMissingServiceIsNoNews) {
    PcscWatch watch(card, kStepByStep);
    EXPECT_EQ(Turns(watch), std::vector<PcscEvent>{});
}

TEST_F(PcscWatchTest, PolkitRefusalAndAReaderHeldByTheKernelAreToldOnce) {
    card.StartService();
    card.RefuseContexts(scard::kNoAccess);
    card.SetHeldReaderNote("blacklist pn533_usb");
    PcscWatch watch(card, kStepByStep);
    const std::vector<PcscEvent> events = Turns(watch);
    ASSERT_EQ(events.size(), 2U);
    EXPECT_NE(events[0].text.find("polkit"), std::string::npos) << events[0].text;
    EXPECT_EQ(events[1], (PcscEvent{Kind::kNotice, "", "blacklist pn533_usb"}));
    EXPECT_EQ(Turns(watch), std::vector<PcscEvent>{});
}

class WindowsPcscWatchTest : public PcscWatchTest {
protected:
    WindowsPcscWatchTest() : PcscWatchTest(SimSmartCard::Flavour::kWindows) {}
};

// Windows stops its smart-card service when the last reader goes, which ends the context; the
// watch makes a new one once a reader starts the service again.
TEST_F(WindowsPcscWatchTest, TheServiceStoppingWithTheLastReaderMakesTheContextAgain) {
    card.PlugIn(kAcr);
    PcscWatch watch(card, {.nameFilter = "", .requested = true, .retryMs = 0});
    EXPECT_EQ(Turns(watch), std::vector<PcscEvent>{Readers(1)});
    card.Unplug(kAcr);
    const std::vector<PcscEvent> gone = Turns(watch);
    ASSERT_FALSE(gone.empty());
    EXPECT_EQ(gone[0], Readers(0));
    EXPECT_EQ(card.OpenContexts(), 0U);

    card.PlugIn(kAcr);
    card.Present(kAcr, kMifare);
    EXPECT_EQ(Turns(watch), (std::vector<PcscEvent>{Readers(1), Read(kAcr, "04A23B1C")}));
    const int changes = card.Changes();
    EXPECT_EQ(Turns(watch), std::vector<PcscEvent>{});
    EXPECT_EQ(card.Changes(), changes);
}

// On its own thread the watch wakes the window's thread for each change, and ends promptly while
// it is waiting for a card.
TEST_F(PcscWatchTest, OnItsThreadTheWatchWakesTheWindowAndStopsWhileWaiting) {
    card.SetWaitsBlock(true);
    card.StartService();
    card.PlugIn(kAcr);
    std::mutex mutex;
    std::condition_variable woken;
    std::vector<PcscEvent> events;
    PcscWatch watch(card, kStepByStep);
    const auto waitFor = [&](std::size_t count) {
        std::unique_lock lock(mutex);
        return woken.wait_for(lock, std::chrono::seconds(10), [&] {
            for (PcscEvent& event : watch.TakeEvents()) {
                events.push_back(event);
            }
            return events.size() >= count;
        });
    };
    watch.Start([&] {
        const std::lock_guard lock(mutex);
        woken.notify_all();
    });
    ASSERT_TRUE(waitFor(1));
    card.Present(kAcr, kMifare);
    ASSERT_TRUE(waitFor(2));
    watch.Stop();
    EXPECT_EQ(events, (std::vector<PcscEvent>{Readers(1), Read(kAcr, "04A23B1C")}));
}

TEST_F(PcscWatchTest, WithNdefEachReadCarriesTheTagsRecordsOrItsFaultAndNothingElse) {
    card.StartService();
    card.PlugIn(kAcr);
    PcscWatch watch(card, {.nameFilter = "", .requested = false, .retryMs = 0, .readNdef = true});
    EXPECT_EQ(Turns(watch), std::vector<PcscEvent>{Readers(1)});
    const Bytes memory =
        NtagMemory(kNtag213, Concat({NdefTlv(TextRecord("en", "Asset 7")), {0xFE}}));
    card.PresentTag(kAcr, kUltralight, Type2Tag(memory));
    std::vector<PcscEvent> events = Turns(watch);
    ASSERT_EQ(events.size(), 1U);
    ASSERT_TRUE(events[0].ndef.has_value());
    EXPECT_EQ(events[0].ndef->texts, (std::vector<NdefText>{{"en", "Asset 7"}}));
    EXPECT_EQ(events[0].ndef->fault, "");

    // Taken away after the capability container: the UID is read, the text is not.
    int reads = 0;
    const SimSmartCard::Responder tag = Type2Tag(memory);
    card.TakeAway(kAcr);
    Turns(watch);
    card.PresentTag(kAcr, kUltralight, [&](std::span<const std::uint8_t> command) {
        return ++reads == 2 ? std::nullopt : tag(command);
    });
    events = Turns(watch);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].kind, Kind::kRead);
    ASSERT_TRUE(events[0].ndef.has_value());
    EXPECT_TRUE(events[0].ndef->texts.empty());
    EXPECT_EQ(events[0].ndef->fault, "the card was taken away while its page 7 was read");
}

}  // namespace
}  // namespace lk
