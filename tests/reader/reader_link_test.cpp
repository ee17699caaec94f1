/*
 * Covers the reader link from opening the device to collecting answers, against an emulated module
 * running on a virtual clock. Connection tests compare result codes, driver calls and status
 * texts; receive tests write a frame with a chosen answer and then examine g_rxBuffer, the
 * driver's queue and the sleeps. Since the buffer and the device handle are globals, a step within
 * a test starts from what the previous one left. Tests that begin with OpenLink see logs free of
 * the connection's own calls, and Wait moves time forward without adding a sleep.
 */
#include "reader/link_io.h"
#include "reader/link_receive.h"
#include "reader/reader_connection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "reader/command_frames.h"
#include "reader_fixture.h"

namespace {

using lk::EmulatedReader;
using lk::ReaderFirmware;
using lk::StatusEntry;

class ReaderLinkTest : public ReaderTest {
protected:
    // True when each byte from index from to the end is the fill byte. Passing an answer's length
    // proves that nothing was left behind the answer; from may equal the buffer size, which gives
    // true, but must not exceed it.
    bool BufferIsFillOnly(std::size_t from = 0) const {
        return std::all_of(g_rxBuffer.begin() + static_cast<std::ptrdiff_t>(from), g_rxBuffer.end(),
                           [](lk::BYTE byte) { return byte == kRxFillByte; });
    }
    // What the first read asked of the driver for.
    lk::DWORD FirstReadAsked() const {
        // Stops at the earliest logged read, so the log must be cleared first if an earlier
        // exchange is not to be found instead.
        for (const lk::DriverCall& call : reader.Calls()) {
            if (call.op == lk::DriverOp::Read) {
                return call.first;
            }
        }
        return 0;
    }
    // The largest read asked of the driver so far.
    lk::DWORD LargestRead() const {
        lk::DWORD largest = 0;
        for (const lk::DriverCall& call : reader.Calls()) {
            if (call.op == lk::DriverOp::Read) {
                largest = std::max(largest, call.first);
            }
        }
        return largest;
    }
    // Writes a frame whose answer is `answer`, as the module would send it.
    void SendWithAnswer(const std::string& answer) {
        // OverrideAnswer is keyed by command while WriteFrame sends a whole frame, so the two
        // constants must belong together. Swapping the calls would send the frame before its
        // answer is set.
        firmware.OverrideAnswer(ReaderFirmware::kInventory15693Command, answer);
        WriteFrame(kInventoryPass1Frame);
    }
};

TEST_F(ReaderLinkTest, ConnectsOpensSetsUpAndProbesTheModule) {
    EXPECT_EQ(ConnectReader(), CONNECT_OK);
    EXPECT_TRUE(reader.IsOpen());
    EXPECT_NE(g_hReader, nullptr);
    EXPECT_TRUE(display.Entries().empty());
    const std::vector<std::string> expected = {
        "count",   "open Velmor-TQ9",        "purge 1", "timeouts 100/100", "baud 115200", "dtr on",
        "dtr off", "write 0108000304FF0000", "receive",
    };
    EXPECT_EQ(Outline(reader.Calls()), expected);
    // Three waits in this order, 180 ms of virtual time together. A changed, added or missing
    // sleep fails here even when the driver calls still match.
    EXPECT_EQ(SleepDurations(), (std::vector<lk::DWORD>{20, 110, 50}));
}

// One way for a connection to fail: arrange puts the emulated reader into the failing state, and
// texts holds the status entries expected from it, oldest first.
struct ConnectCase {
    const char* name;
    std::function<void(EmulatedReader&)> arrange;
    std::int32_t result;
    std::vector<StatusEntry> texts;
};

TEST_F(ReaderLinkTest, EveryFailedConnectionLeavesTheDeviceClosedWithItsText) {
    const std::vector<StatusEntry> noReader = {StatusEntry::Text("No TQ9 Detected")};
    // The first text comes from the probe, the second from the connection that gives up because of
    // it.
    const std::vector<StatusEntry> probeFailed = {StatusEntry::Text("TQ9 not found"),
                                                  StatusEntry::Text("No TQ9 Detected")};
    const ConnectCase cases[] = {
        {"count fails", [](EmulatedReader& r) { r.SetCountFails(true); }, CONNECT_COUNT_FAILED,
         noReader},
        {"no device", [](EmulatedReader& r) { r.Firmware().SetAttached(false); }, CONNECT_NOT_FOUND,
         noReader},
        {"open fails", [](EmulatedReader& r) { r.SetOpenFails(true); }, CONNECT_OPEN_FAILED, {}},
        {"module silent", [](EmulatedReader& r) { r.Firmware().SetSilent(true); },
         CONNECT_NOT_FOUND, probeFailed},
        {"probe refused",
         [](EmulatedReader& r) {
             // The answer is long enough but starts with Dela, so this case fails by content,
             // whereas the silent module fails by length.
             r.Firmware().OverrideAnswer(ReaderFirmware::kProbeCommand, "Delayed start\r\n");
         },
         CONNECT_NOT_FOUND, probeFailed},
    };
    for (const ConnectCase& scenario : cases) {
        SCOPED_TRACE(scenario.name);
        // A new reader and bar per case start without the faults and texts of the case before,
        // while the clock runs on. The scoped installers are declared after the objects they refer
        // to, so they are destroyed first.
        EmulatedReader module(clock);
        lk::RecordingStatusDisplay bar;
        const lk::ScopedReaderDriver useModule(module);
        const lk::ScopedStatusDisplay useBar(bar);
        scenario.arrange(module);

        EXPECT_EQ(ConnectReader(), scenario.result);
        // Holds for the cases that never opened the device as well as for the two in which the
        // probe failed after a successful open.
        EXPECT_FALSE(module.IsOpen());
        EXPECT_EQ(bar.Entries(), scenario.texts);
        // With no entry the bar keeps its initial text; otherwise the last entry is the one on
        // display.
        EXPECT_EQ(bar.CurrentText(),
                  scenario.texts.empty() ? "--- NO DATA ---" : "No TQ9 Detected");
    }
}

TEST_F(ReaderLinkTest, AfterAFailedProbeTheNextTickOpensTheModuleAgain) {
    firmware.SetSilent(true);
    // The silent module gets as far as the probe, so this attempt opens the device and closes it
    // again. The second attempt has to go through the whole opening once more.
    ASSERT_EQ(ConnectReader(), CONNECT_NOT_FOUND);
    firmware.SetSilent(false);
    EXPECT_EQ(ConnectReader(), CONNECT_OK);
    EXPECT_TRUE(reader.IsOpen());
}

TEST_F(ReaderLinkTest, ProbeJudgesTheStartOfTheAnswer) {
    // The rows probe both limits. Two bytes are too short and three suffice; Dela is refused with
    // or without more text behind it, but not in another case, not after a leading byte and not
    // with a zero byte inside. The lengths given to std::string keep those zero bytes in the
    // answer.
    const struct {
        std::string answer;
        std::int32_t result;
    } cases[] = {
        {"", PROBE_TOO_SHORT},
        {"OK", PROBE_TOO_SHORT},
        {"Del", PROBE_OK},
        {"abc", PROBE_OK},
        {"Dela", PROBE_DELA},
        {"Delay 5 s\r\n", PROBE_DELA},
        {"xDelay\r\n", PROBE_OK},
        {"delay\r\n", PROBE_OK},
        {"DELAY\r\n", PROBE_OK},
        {std::string("\0Delay", 6), PROBE_OK},
        {std::string("De\0a", 4), PROBE_OK},
        {std::string(200, 'x'), PROBE_OK},
        {"Dela" + std::string(200, 'y'), PROBE_DELA},
    };
    OpenLink();
    for (const auto& probe : cases) {
        // PrintToString makes line ends and zero bytes in the answer readable in a failure
        // message.
        SCOPED_TRACE(::testing::PrintToString(probe.answer));
        firmware.OverrideAnswer(ReaderFirmware::kProbeCommand, probe.answer);
        reader.ClearCalls();
        display.ClearEntries();
        EXPECT_EQ(ProbeReader(), probe.result);
        // Both failure codes lead to the same single text, so the code alone tells a short answer
        // from a refused one.
        const std::vector<StatusEntry> texts =
            probe.result == PROBE_OK ? std::vector<StatusEntry>{}
                                     : std::vector<StatusEntry>{StatusEntry::Text("TQ9 not found")};
        EXPECT_EQ(display.Entries(), texts);
        EXPECT_LE(FirstReadAsked(), 60u);
        // Removes what a long answer left beyond the probe's 60 bytes, so that the next row is
        // judged by its own answer.
        DrainReader();
    }
}

TEST_F(ReaderLinkTest, ProbeReadsAtMost60BytesAndAGoodAnswerIsDrainedBehindThem) {
    OpenLink();
    firmware.OverrideAnswer(ReaderFirmware::kProbeCommand, std::string(500, 'x'));
    EXPECT_EQ(ProbeReader(), PROBE_OK);
    EXPECT_EQ(FirstReadAsked(), 60u);
    // Position 2 follows the frame's write and one more call; a further poll before the read would
    // shift it.
    EXPECT_EQ(reader.Calls()[2].second, 60u);
    // 440 of the 500 bytes lie beyond the probe's read. The wait lets stragglers arrive, so a
    // drain that stopped early would show up in the count.
    Wait(100);
    EXPECT_EQ(Waiting(), 0u);
    EXPECT_TRUE(BufferIsFillOnly());
}

TEST_F(ReaderLinkTest, DrainEmptiesTheQueueAndFillsTheBuffer) {
    OpenLink();
    // With no time between bytes the whole answer is queued before the drain starts, which keeps
    // the expected sleep list exact.
    firmware.SetByteTimeUs(0);
    SendWithAnswer(std::string(7500, 'd'));
    Wait(20);
    DrainReader();
    EXPECT_EQ(Waiting(), 0u);
    EXPECT_TRUE(BufferIsFillOnly());
    // The reads are as large as the buffer allows but no larger, so 7500 bytes cannot be taken in
    // one call.
    EXPECT_EQ(LargestRead(), kRxBufferSize);
    EXPECT_EQ(SleepDurations(), std::vector<lk::DWORD>{10});
}

TEST_F(ReaderLinkTest, DrainKeepsReadingWhileAnAnswerIsStillArriving) {
    OpenLink();
    SendWithAnswer(std::string(1000, 'd'));
    Wait(15);
    // Without bytes already queued the test would not show a drain that begins while an answer is
    // coming in.
    ASSERT_GT(Waiting(), 0u);
    DrainReader();
    Wait(200);
    EXPECT_EQ(Waiting(), 0u);
    EXPECT_TRUE(BufferIsFillOnly());
}

TEST_F(ReaderLinkTest, PromptAnswerIsCollectedWithItsPrompt) {
    OpenLink();
    SendWithAnswer("[0123456789,5C]\r\n>");
    const lk::DWORD length = ReceiveUntilPrompt();
    // 15 characters up to the closing bracket, then CR, LF and the prompt. ASSERT stops the test
    // before a wrong length is used as an iterator offset.
    ASSERT_EQ(length, 18u);
    EXPECT_EQ(std::string(g_rxBuffer.begin(), g_rxBuffer.begin() + length), "[0123456789,5C]\r\n>");
}

TEST_F(ReaderLinkTest, CrLfAlreadyWaitingBehindThePromptTakeItsPlace) {
    OpenLink();
    firmware.SetByteTimeUs(0);
    SendWithAnswer("ab>\r\n");
    Wait(20);
    ASSERT_EQ(ReceiveUntilPrompt(), 3u);
    // Index 2 was the prompt's place and now holds the byte that followed it, so a caller cannot
    // rely on finding the prompt at the end of the answer.
    EXPECT_EQ(std::string(g_rxBuffer.begin(), g_rxBuffer.begin() + 3), "ab\r");
    EXPECT_TRUE(BufferIsFillOnly(3));
    EXPECT_EQ(Waiting(), 0u);
}

TEST_F(ReaderLinkTest, BytesBehindThePromptNeverOverwriteTheFillBehindTheAnswer) {
    OpenLink();
    firmware.SetByteTimeUs(0);
    SendWithAnswer("[AB>\r" + std::string(6000, ','));
    Wait(20);
    // The three bytes [AB plus the prompt's place make 4. The 6000 commas are twice the buffer
    // size, yet none may remain from index 4 on.
    ASSERT_EQ(ReceiveUntilPrompt(), 4u);
    EXPECT_EQ(g_rxBuffer[3], '\r');
    EXPECT_TRUE(BufferIsFillOnly(4));
    EXPECT_EQ(Waiting(), 0u);
    EXPECT_LE(LargestRead(), kRxBufferSize);
}

TEST_F(ReaderLinkTest, AnAnswerWithoutPromptFailsAfter250EmptyPolls) {
    OpenLink();
    SendWithAnswer("[0123456789ABCDEF,5C]\r\n");
    EXPECT_EQ(ReceiveUntilPrompt(), 0u);
    EXPECT_TRUE(BufferIsFillOnly());
    const std::vector<lk::DWORD> sleeps = SleepDurations();
    // The answer has line ends but no prompt, so it runs into the limit. This check also keeps
    // end() - 250 within the vector.
    ASSERT_GE(sleeps.size(), 250u);
    EXPECT_TRUE(
        std::all_of(sleeps.end() - 250, sleeps.end(), [](lk::DWORD ms) { return ms == 1; }));
}

TEST_F(ReaderLinkTest, ThePollLimitAppliesToTheGapBeforeEachByte) {
    OpenLink();
    const std::string answer = "[0123,>";
    // The whole answer needs 7 times 230 ms, about 1610 ms, and still succeeds because no single
    // gap reaches 250 polls of 1 ms. A gap of 260 ms does.
    firmware.SetByteTimeUs(230'000);
    SendWithAnswer(answer);
    EXPECT_EQ(ReceiveUntilPrompt(), answer.size());

    firmware.SetByteTimeUs(260'000);
    SendWithAnswer(answer);
    EXPECT_EQ(ReceiveUntilPrompt(), 0u);
    EXPECT_TRUE(BufferIsFillOnly());
}

TEST_F(ReaderLinkTest, APromptAnswerMayHoldAtMost2990Bytes) {
    OpenLink();
    SendWithAnswer(std::string(2989, 'a') + ">");
    // The limit counts the prompt: 2989 letters and the prompt make exactly 2990, one letter more
    // makes 2991 and yields 0.
    EXPECT_EQ(ReceiveUntilPrompt(), 2990u);

    SendWithAnswer(std::string(2990, 'a') + ">");
    EXPECT_EQ(ReceiveUntilPrompt(), 0u);
    EXPECT_TRUE(BufferIsFillOnly());
    Wait(100);
    EXPECT_EQ(Waiting(), 0u);
}

TEST_F(ReaderLinkTest, AnOversizedAnswerFailsAndIsDrained) {
    OpenLink();
    SendWithAnswer(std::string(9000, 'g') + ">");
    EXPECT_EQ(ReceiveUntilPrompt(), 0u);
    EXPECT_TRUE(BufferIsFillOnly());
    // An answer three times the buffer size may still be arriving when the receive gives up; after
    // this wait an undrained rest would be in the queue.
    Wait(1000);
    EXPECT_EQ(Waiting(), 0u);
}

TEST_F(ReaderLinkTest, ReceiveCountTakesTheExpectedBytesAndLeavesTheRest) {
    OpenLink();
    firmware.SetByteTimeUs(0);
    firmware.OverrideAnswer(ReaderFirmware::kSetupCommand, std::string(60, 's'));
    WriteFrame(kSetupPass1Frame);
    Wait(10);
    ReceiveCount(53, 50);
    // The try sleeps 1 ms although 60 bytes are already there, and the remaining 49 tries are not
    // used.
    EXPECT_EQ(SleepDurations(), std::vector<lk::DWORD>{1});
    // Has to precede Waiting, whose status query would become the last logged call.
    EXPECT_EQ(Describe(reader.Calls().back()), "read 53/53");
    EXPECT_EQ(Waiting(), 7u);
}

TEST_F(ReaderLinkTest, ReceiveCountReadsWhatCameAfterItsLastPoll) {
    OpenLink();
    firmware.OverrideAnswer(ReaderFirmware::kSetupCommand, std::string(20, 's'));
    WriteFrame(kSetupPass1Frame);
    ReceiveCount(53, 50);
    EXPECT_EQ(SleepDurations(), std::vector<lk::DWORD>(50, 1));
    // All 50 tries pass without reaching 53 bytes, and the final read then asks for the 20 that
    // came, not for the expected count.
    EXPECT_EQ(Describe(reader.Calls().back()), "read 20/20");
}

TEST_F(ReaderLinkTest, ReceiveCountWithNoTriesPollsNothing) {
    OpenLink();
    WriteFrame(kSetupPass1Frame);
    Wait(20);
    ReceiveCount(53, 0);
    EXPECT_TRUE(SleepDurations().empty());
    // With 0 tries the read is still issued, for 0 bytes, and the 53 queued bytes stay for a later
    // call.
    EXPECT_EQ(Describe(reader.Calls().back()), "read 0/0");
    EXPECT_EQ(Waiting(), 53u);
}

TEST_F(ReaderLinkTest, ReceiveCountNeverAsksForMoreThanTheBufferHolds) {
    OpenLink();
    firmware.SetByteTimeUs(0);
    firmware.OverrideAnswer(ReaderFirmware::kSetupCommand, std::string(4000, 's'));
    WriteFrame(kSetupPass1Frame);
    Wait(10);
    ReceiveCount(5000, 10);
    // Three limits meet here: 5000 requested, 4000 queued and 3000 bytes of buffer. The smallest
    // decides, and 1000 bytes remain.
    EXPECT_EQ(Describe(reader.Calls().back()), "read 3000/3000");
    EXPECT_EQ(Waiting(), 1000u);
}

}  // namespace
