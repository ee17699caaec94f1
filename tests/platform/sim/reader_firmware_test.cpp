/*
 * Drives the reader firmware over its serial line on a clock that exists only as numbers. A test
 * hands in characters with the microsecond at which they are sent, then asks for the answer bytes
 * due by some later microsecond, so nothing here sleeps. Frames, pending answers, line speed and
 * presence are all state of the one firmware object, which is new for each test.
 */
#include "platform/sim/reader_firmware.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace lk {
namespace {

constexpr std::uint64_t kByteUs = ReaderFirmware::kLinkByteTimeUs;
const std::string kProbe = "0108000304FF0000";

class ReaderFirmwareTest : public ::testing::Test {
protected:
    // Everything that reaches the host up to `untilUs`, taken the way a host polling every
    // millisecond would.
    std::string Collect(std::uint64_t fromUs, std::uint64_t untilUs) {
        std::string answer;
        for (std::uint64_t now = fromUs; now <= untilUs; now += 1000) {
            answer += firmware.TakeAnswerBytes(now);
        }
        return answer;
    }

    ReaderFirmware firmware;
};

TEST_F(ReaderFirmwareTest, AFrameMayArriveInPieces) {
    firmware.Receive("01080", 0);
    firmware.Receive("00304F", 5000);
    // The last poll is at 9000, before the third piece is sent at 10,000.
    EXPECT_EQ(Collect(0, 9000), "") << "the frame is not complete yet";
    firmware.Receive("F0000", 10'000);
    EXPECT_EQ(Collect(10'000, 100'000), ReaderFirmware::ProbeAnswer());
}

TEST_F(ReaderFirmwareTest, CharactersBehindACompleteFrameStartTheNextOne) {
    firmware.Receive(kProbe + "010900030419F00000", 0);
    EXPECT_EQ(Collect(0, 100'000),
              ReaderFirmware::ProbeAnswer() + ReaderFirmware::PostReadAnswer());
}

TEST_F(ReaderFirmwareTest, AFrameThatStopsShortIsJudgedAfterTheFrameGap) {
    firmware.Receive("0108000304FF00", 0);
    // This is the probe without its last two characters. Sent at 0, its 14 characters take 14 byte
    // times, and the gap is counted from the end of the last one.
    const std::uint64_t lastCharUs = 14 * kByteUs;
    EXPECT_EQ(firmware.NextEventUs(), lastCharUs + ReaderFirmware::kFrameGapUs);
    EXPECT_EQ(firmware.TakeAnswerBytes(lastCharUs + ReaderFirmware::kFrameGapUs - 1), "");
    EXPECT_EQ(Collect(lastCharUs + ReaderFirmware::kFrameGapUs, 100'000),
              ReaderFirmware::ErrorAnswer());
    // A frame whose length byte is no number ends the same way, then the line is heard afresh.
    firmware.Receive("01XX0003", 200'000);
    // Nothing has polled since the broken frame, so the firmware has to settle that one by itself
    // before it takes these characters. Both answers are then waiting in order.
    firmware.Receive(kProbe, 300'000);
    EXPECT_EQ(Collect(200'000, 400'000),
              ReaderFirmware::ErrorAnswer() + ReaderFirmware::ProbeAnswer());
}

TEST_F(ReaderFirmwareTest, AnswersLeaveAtTheByteTimeAndNextEventSaysWhen) {
    EXPECT_EQ(firmware.NextEventUs(), std::nullopt);
    firmware.Receive(kProbe, 0);
    const std::optional<std::uint64_t> first = firmware.NextEventUs();
    ASSERT_TRUE(first.has_value());
    EXPECT_GT(*first, kProbe.size() * kByteUs) << "the answer starts after the frame has come";
    EXPECT_EQ(firmware.TakeAnswerBytes(*first - 1), "");
    EXPECT_EQ(firmware.TakeAnswerBytes(*first), "T");
    EXPECT_EQ(firmware.NextEventUs(), *first + kByteUs);
    // Two byte times after the first character, the second and third are both due and come in one
    // piece. With "T" that makes three taken, hence substr(3) for the rest.
    EXPECT_EQ(firmware.TakeAnswerBytes(*first + 2 * kByteUs), "Q9");
    EXPECT_EQ(firmware.TakeAnswerBytes(*first + 1'000'000),
              ReaderFirmware::ProbeAnswer().substr(3));
    EXPECT_EQ(firmware.NextEventUs(), std::nullopt);
}

TEST_F(ReaderFirmwareTest, OnlyTheLinkSpeedIsHeard) {
    firmware.SetLineSpeed(9600);
    // At the wrong speed the characters are dropped, not kept for later: after the switch below
    // one probe gets exactly one answer.
    firmware.Receive(kProbe, 0);
    EXPECT_EQ(firmware.NextEventUs(), std::nullopt);
    EXPECT_EQ(Collect(0, 100'000), "");
    firmware.SetLineSpeed(ReaderFirmware::kLinkBaud);
    firmware.Receive(kProbe, 200'000);
    EXPECT_EQ(Collect(200'000, 300'000), ReaderFirmware::ProbeAnswer());
}

TEST_F(ReaderFirmwareTest, ResetLineForgetsAHalfHeardFrameAndAnswersOnTheirWay) {
    firmware.Receive(kProbe, 0);
    firmware.Receive("0108", 50'000);
    // The answer to the probe has not been fetched and "0108" is waiting for its rest. If either
    // survived, it would show in what is collected below.
    firmware.ResetLine();
    EXPECT_EQ(firmware.NextEventUs(), std::nullopt);
    firmware.Receive(kProbe, 100'000);
    EXPECT_EQ(Collect(100'000, 200'000), ReaderFirmware::ProbeAnswer());
}

TEST_F(ReaderFirmwareTest, TheUnplugFaultStrikesAtTheChosenHostCall) {
    firmware.Receive(kProbe, 0);
    // Calls are counted from here, so the first succeeds and the second finds the reader gone.
    firmware.UnplugAtCall(2);
    EXPECT_TRUE(firmware.BeginHostCall());
    EXPECT_TRUE(firmware.IsPresent());
    EXPECT_EQ(firmware.Removals(), 0u);
    EXPECT_FALSE(firmware.BeginHostCall());
    EXPECT_FALSE(firmware.IsPresent());
    EXPECT_TRUE(firmware.IsAttached()) << "pulled out, not reported detached";
    EXPECT_EQ(firmware.Removals(), 1u);
    EXPECT_EQ(Collect(0, 100'000), "") << "what was on its way is lost";
    firmware.Receive(kProbe, 100'000);
    EXPECT_EQ(Collect(100'000, 200'000), "");
    EXPECT_FALSE(firmware.BeginHostCall());

    // Attaching again ends the fault for good: host calls succeed and frames are answered.
    // Detaching afterwards counts as a removal too, which takes the count from 1 to 2.
    firmware.SetAttached(true);
    EXPECT_TRUE(firmware.BeginHostCall());
    firmware.Receive(kProbe, 300'000);
    EXPECT_EQ(Collect(300'000, 400'000), ReaderFirmware::ProbeAnswer());
    firmware.SetAttached(false);
    EXPECT_EQ(firmware.Removals(), 2u);
    EXPECT_FALSE(firmware.IsPresent());
}

}  // namespace
}  // namespace lk
