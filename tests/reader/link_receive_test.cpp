/*
 * Checks how the receive functions drain, collect and count bytes coming from the emulated module.
 * A test opens the link, gets a chosen answer by writing a frame, lets virtual time pass, then
 * calls one receive function and judges the shared g_rxBuffer, the bytes still queued and the
 * recorded sleeps and driver calls. OpenLink has to come first: it clears what connecting logged,
 * so the logs begin with the test's own traffic.
 */
#include "reader/link_receive.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "reader/command_frames.h"
#include "reader/link_io.h"
#include "reader_fixture.h"

namespace {

using lk::ReaderFirmware;

class LinkReceiveTest : public ReaderTest {
protected:
    // The largest read asked of the driver so far.
    lk::DWORD LargestRead() const {
        // Also the result when no read was made. Reads from connecting do not count, as OpenLink
        // emptied the log.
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
        // The override must be in place before the frame goes out, and it must name the command
        // which that frame carries.
        firmware.OverrideAnswer(ReaderFirmware::kInventory15693Command, answer);
        WriteFrame(kInventoryPass1Frame);
    }
};

TEST_F(LinkReceiveTest, DrainEmptiesTheQueueAndFillsTheBuffer) {
    OpenLink();
    firmware.SetByteTimeUs(0);
    // 7500 bytes fill the 3000-byte buffer twice and leave 1500, so several reads are needed, yet
    // the drain sleeps just once.
    SendWithAnswer(std::string(7500, 'd'));
    Wait(20);
    DrainReader();
    EXPECT_EQ(Waiting(), 0u);
    EXPECT_TRUE(BufferIsFillOnly());
    EXPECT_EQ(LargestRead(), kRxBufferSize);
    EXPECT_EQ(SleepDurations(), std::vector<lk::DWORD>{10});
}

TEST_F(LinkReceiveTest, DrainKeepsReadingWhileAnAnswerIsStillArriving) {
    OpenLink();
    SendWithAnswer(std::string(1000, 'd'));
    Wait(15);
    // Makes sure the drain starts in the middle of an answer. The later wait gives a missed byte
    // time to reach the queue, where Waiting would count it.
    ASSERT_GT(Waiting(), 0u);
    DrainReader();
    Wait(200);
    EXPECT_EQ(Waiting(), 0u);
    EXPECT_TRUE(BufferIsFillOnly());
}

TEST_F(LinkReceiveTest, PromptAnswerIsCollectedWithItsPrompt) {
    OpenLink();
    SendWithAnswer("[0123456789,5C]\r\n>");
    const lk::DWORD length = ReceiveUntilPrompt();
    ASSERT_EQ(length, 18u);
    EXPECT_EQ(std::string(g_rxBuffer.begin(), g_rxBuffer.begin() + length), "[0123456789,5C]\r\n>");
}

TEST_F(LinkReceiveTest, CrLfAlreadyWaitingBehindThePromptTakeItsPlace) {
    OpenLink();
    firmware.SetByteTimeUs(0);
    SendWithAnswer("ab>\r\n");
    Wait(20);
    // The length still counts the prompt, but index 2 now holds the CR. The LF leaves the queue
    // without staying in the buffer.
    ASSERT_EQ(ReceiveUntilPrompt(), 3u);
    EXPECT_EQ(std::string(g_rxBuffer.begin(), g_rxBuffer.begin() + 3), "ab\r");
    EXPECT_TRUE(BufferIsFillOnly(3));
    EXPECT_EQ(Waiting(), 0u);
}

TEST_F(LinkReceiveTest, BytesBehindThePromptNeverOverwriteTheFillBehindTheAnswer) {
    OpenLink();
    firmware.SetByteTimeUs(0);
    SendWithAnswer("[AB>\r" + std::string(6000, ','));
    Wait(20);
    ASSERT_EQ(ReceiveUntilPrompt(), 4u);
    EXPECT_EQ(g_rxBuffer[3], '\r');
    EXPECT_TRUE(BufferIsFillOnly(4));
    EXPECT_EQ(Waiting(), 0u);
    EXPECT_LE(LargestRead(), kRxBufferSize);
}

TEST_F(LinkReceiveTest, AnAnswerWithoutPromptFailsAfter250EmptyPolls) {
    OpenLink();
    SendWithAnswer("[0123456789ABCDEF,5C]\r\n");
    EXPECT_EQ(ReceiveUntilPrompt(), 0u);
    EXPECT_TRUE(BufferIsFillOnly());
    const std::vector<lk::DWORD> sleeps = SleepDurations();
    // Needed before end() - 250 is formed. Earlier sleeps may belong to bytes that did arrive, so
    // just the tail is compared.
    ASSERT_GE(sleeps.size(), 250u);
    EXPECT_TRUE(
        std::all_of(sleeps.end() - 250, sleeps.end(), [](lk::DWORD ms) { return ms == 1; }));
}

TEST_F(LinkReceiveTest, ThePollLimitAppliesToTheGapBeforeEachByte) {
    OpenLink();
    const std::string answer = "[0123,>";
    // Seven bytes at 230 ms take about 1.6 s, far more than 250 polls of 1 ms, so the poll count
    // must restart with each byte. At 260 ms a single gap exceeds the limit.
    firmware.SetByteTimeUs(230'000);
    SendWithAnswer(answer);
    EXPECT_EQ(ReceiveUntilPrompt(), answer.size());

    firmware.SetByteTimeUs(260'000);
    SendWithAnswer(answer);
    EXPECT_EQ(ReceiveUntilPrompt(), 0u);
    EXPECT_TRUE(BufferIsFillOnly());
}

TEST_F(LinkReceiveTest, APromptAnswerMayHoldAtMost2990Bytes) {
    OpenLink();
    SendWithAnswer(std::string(2989, 'a') + ">");
    EXPECT_EQ(ReceiveUntilPrompt(), 2990u);

    // 2991 bytes with the prompt: refused, although the buffer itself could hold them.
    SendWithAnswer(std::string(2990, 'a') + ">");
    EXPECT_EQ(ReceiveUntilPrompt(), 0u);
    EXPECT_TRUE(BufferIsFillOnly());
    Wait(100);
    EXPECT_EQ(Waiting(), 0u);
}

TEST_F(LinkReceiveTest, AnOversizedAnswerFailsAndIsDrained) {
    OpenLink();
    SendWithAnswer(std::string(9000, 'g') + ">");
    EXPECT_EQ(ReceiveUntilPrompt(), 0u);
    EXPECT_TRUE(BufferIsFillOnly());
    Wait(1000);
    EXPECT_EQ(Waiting(), 0u);
}

TEST_F(LinkReceiveTest, ReceiveCountTakesTheExpectedBytesAndLeavesTheRest) {
    OpenLink();
    firmware.SetByteTimeUs(0);
    firmware.OverrideAnswer(ReaderFirmware::kSetupCommand, std::string(60, 's'));
    WriteFrame(kSetupPass1Frame);
    Wait(10);
    ReceiveCount(53, 50);
    // One sleep is made even though enough bytes were already waiting.
    EXPECT_EQ(SleepDurations(), std::vector<lk::DWORD>{1});
    // Looked up before Waiting is called, because Waiting queries the driver and so adds a call of
    // its own to the log.
    EXPECT_EQ(Describe(reader.Calls().back()), "read 53/53");
    EXPECT_EQ(Waiting(), 7u);
}

TEST_F(LinkReceiveTest, ReceiveCountReadsWhatCameAfterItsLastPoll) {
    OpenLink();
    firmware.OverrideAnswer(ReaderFirmware::kSetupCommand, std::string(20, 's'));
    WriteFrame(kSetupPass1Frame);
    ReceiveCount(53, 50);
    // Parentheses give 50 elements of value 1; braces would give the two elements 50 and 1.
    EXPECT_EQ(SleepDurations(), std::vector<lk::DWORD>(50, 1));
    EXPECT_EQ(Describe(reader.Calls().back()), "read 20/20");
}

TEST_F(LinkReceiveTest, ReceiveCountWithNoTriesPollsNothing) {
    OpenLink();
    WriteFrame(kSetupPass1Frame);
    Wait(20);
    ReceiveCount(53, 0);
    EXPECT_TRUE(SleepDurations().empty());
    // The read still takes place but asks for nothing, although the module's regular 53-byte
    // answer is queued.
    EXPECT_EQ(Describe(reader.Calls().back()), "read 0/0");
    EXPECT_EQ(Waiting(), 53u);
}

TEST_F(LinkReceiveTest, ReceiveCountNeverAsksForMoreThanTheBufferHolds) {
    OpenLink();
    firmware.SetByteTimeUs(0);
    firmware.OverrideAnswer(ReaderFirmware::kSetupCommand, std::string(4000, 's'));
    WriteFrame(kSetupPass1Frame);
    Wait(10);
    ReceiveCount(5000, 10);
    // The buffer size caps the request of 5000, so 1000 of the 4000 bytes stay queued.
    EXPECT_EQ(Describe(reader.Calls().back()), "read 3000/3000");
    EXPECT_EQ(Waiting(), 1000u);
}

}  // namespace
