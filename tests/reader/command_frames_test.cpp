#include "reader/command_frames.h"

#include <gtest/gtest.h>

#include <functional>

#include "reader_fixture.h"

namespace {

struct FrameCase {
    const char* name = nullptr;
    FrameFields fields;
    const char* text = nullptr;
};

TEST(CommandFrames, EveryFrameIsSentAsItsExactCharacters) {
    const FrameCase cases[] = {
        {"probe", kProbeFrame, "0108000304FF0000"},
        {"setup pass 1", kSetupPass1Frame, "010C00030410002101020000"},
        {"setup pass 2", kSetupPass2Frame, "010C00030410002101130000"},
        {"F0", kF0Frame, "0109000304F0000000"},
        {"F1", kF1Frame, "0109000304F1FF0000"},
        {"inventory pass 1", kInventoryPass1Frame, "010B000304140601000000"},
        {"inventory pass 2", kInventoryPass2Frame, "010B000304340050000000"},
        {"post-read", kPostReadFrame, "010900030419F00000"},
    };
    for (const FrameCase& frame : cases) {
        SCOPED_TRACE(frame.name);
        EXPECT_EQ(FrameText(frame.fields), frame.text);
        const std::vector<lk::BYTE> bytes = BuildFrame(frame.fields);
        ASSERT_GE(bytes.size(), 8u);
        EXPECT_EQ(bytes[1], bytes.size());
        EXPECT_EQ(bytes[bytes.size() - 2], 0x00);
        EXPECT_EQ(bytes.back(), 0x00);
    }
}

TEST(CommandFrames, HexIsUpperCaseHighNibbleFirst) {
    EXPECT_EQ(EncodeHex({0x00, 0x0A, 0xA0, 0xFF, 0x5C}), "000AA0FF5C");
    EXPECT_EQ(EncodeHex({}), "");
}

class FrameSenderTest : public ReaderTest {};

struct SenderCase {
    const char* name;
    std::function<void()> send;
    const char* frame;
    lk::DWORD expected;
    lk::DWORD tries;
};

const SenderCase kSenders[] = {
    {"setup pass 1", SendSetupPass1, "010C00030410002101020000", 53, 50},
    {"setup pass 2", SendSetupPass2, "010C00030410002101130000", 53, 100},
    {"F0", SendF0Frame, "0109000304F0000000", 22, 50},
    {"F1", SendF1Frame, "0109000304F1FF0000", 22, 50},
};

TEST_F(FrameSenderTest, EachSenderWritesItsFrameOnceAndTakesItsAnswerByCount) {
    OpenLink();
    for (const SenderCase& sender : kSenders) {
        SCOPED_TRACE(sender.name);
        reader.ClearCalls();
        sender.send();
        const std::vector<lk::DriverCall> calls = reader.Calls();
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(Describe(calls.front()), std::string("write ") + sender.frame);
        EXPECT_EQ(Describe(calls.back()), "read " + std::to_string(sender.expected) + "/" +
                                              std::to_string(sender.expected));
        EXPECT_EQ(Waiting(), 0u);
    }
}

TEST_F(FrameSenderTest, AgainstASilentModuleEachSenderPollsItsTriesThenReadsNothing) {
    OpenLink();
    firmware.SetSilent(true);
    for (const SenderCase& sender : kSenders) {
        SCOPED_TRACE(sender.name);
        reader.ClearCalls();
        clock.ClearSleeps();
        sender.send();
        const std::vector<lk::DriverCall> calls = reader.Calls();
        ASSERT_EQ(calls.size(), 1 + sender.tries + 1);
        EXPECT_EQ(Describe(calls.back()), "read 0/0");
        EXPECT_EQ(SleepDurations(), std::vector<lk::DWORD>(sender.tries, 1));
    }
}

TEST_F(FrameSenderTest, ASetupAnswerLongerThan53BytesLeavesTheRestQueued) {
    OpenLink();
    firmware.OverrideAnswer(lk::ReaderFirmware::kSetupCommand, std::string(80, 's'));
    SendSetupPass1();
    Wait(20);
    EXPECT_EQ(Describe(reader.Calls().back()), "read 53/53");
    EXPECT_EQ(Waiting(), 27u);
}

TEST_F(FrameSenderTest, PostReadCommandWaits100MsAndDropsWhateverCameBack) {
    OpenLink();
    SendPostReadCommand();
    const std::vector<lk::DriverCall> calls = reader.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(Describe(calls[0]), "write 010900030419F00000");
    const std::string answer = lk::ReaderFirmware::PostReadAnswer();
    EXPECT_EQ(Describe(calls[1]), "status " + std::to_string(answer.size()));
    EXPECT_EQ(calls[2].bytes, answer);
    EXPECT_EQ(SleepDurations(), std::vector<lk::DWORD>{100});
}

TEST_F(FrameSenderTest, PostReadCommandDropsMoreThanTheBufferHoldsInBufferSizedReads) {
    OpenLink();
    firmware.OverrideAnswer(lk::ReaderFirmware::kPostReadCommand, std::string(7000, 'p'));
    firmware.SetByteTimeUs(0);
    SendPostReadCommand();
    EXPECT_EQ(Waiting(), 0u);
    std::vector<std::string> reads;
    for (const lk::DriverCall& call : reader.Calls()) {
        if (call.op == lk::DriverOp::Read) {
            reads.push_back(Describe(call));
        }
    }
    EXPECT_EQ(reads,
              (std::vector<std::string>{"read 3000/3000", "read 3000/3000", "read 1000/1000"}));
}

}  // namespace
