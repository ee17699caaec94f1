// Whole reader cycles as the poll cycle runs them: connect, read, post-read command, close.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "reader/command_frames.h"
#include "reader/reader_connection.h"
#include "reader/tag_inventory.h"
#include "reader_fixture.h"

namespace {

using lk::DriverCall;
using lk::DriverOp;
using lk::EmulatedReader;
using lk::ReaderFirmware;
using lk::StatusEntry;

class TagReadCycleTest : public ReaderTest {};

// Gives the calls behind the first write of `frame`, without the write itself. If the frame was
// never written the result is empty, so callers that index into it rely on the write having
// happened.
std::vector<DriverCall> CallsAfter(const std::vector<DriverCall>& calls, const std::string& frame) {
    const auto write = std::find_if(calls.begin(), calls.end(), [&](const DriverCall& call) {
        return call.op == DriverOp::Write && call.bytes == frame;
    });
    return {write == calls.end() ? calls.end() : write + 1, calls.end()};
}

TEST_F(TagReadCycleTest, ATagReadMakesTheDriverCallsInOrder) {
    firmware.SetTags({Tag(ReaderFirmware::kIso15693, "E004010012345678")});
    const CycleOutcome outcome = RunCycle();
    EXPECT_EQ(outcome.connect, CONNECT_OK);
    EXPECT_EQ(outcome.read, 1);
    EXPECT_EQ(g_strTagId, "E004010012345678");
    EXPECT_FALSE(reader.IsOpen());

    const std::vector<DriverCall> calls = reader.Calls();
    // Outline shows the status and read calls that follow a write as a single "receive". The first
    // eight entries stand for one driver call each, which is why calls[5] to calls[7] below are
    // DTR on, DTR off and the probe write. Only the pass 1 frames appear, and one more command is
    // written after the inventory and before the close.
    const std::vector<std::string> expected = {
        "count",       "open Velmor-TQ9",
        "purge 1",     "timeouts 100/100",
        "baud 115200", "dtr on",
        "dtr off",     "write 0108000304FF0000",
        "receive",     "write 010C00030410002101020000",
        "receive",     "write 0109000304F0000000",
        "receive",     "write 0109000304F1FF0000",
        "receive",     "write 010B000304140601000000",
        "receive",     "write 010900030419F00000",
        "receive",     "close",
    };
    EXPECT_EQ(Outline(calls), expected);

    // The DTR pulse and the pause behind it.
    EXPECT_EQ(calls[6].atMs - calls[5].atMs, 20u);
    EXPECT_EQ(calls[7].atMs - calls[6].atMs, 110u);
    const std::vector<lk::DWORD> sleeps = SleepDurations();
    // These three sleeps match the gaps measured above and below: 20 ms with DTR on, 110 ms before
    // the probe is written, and 50 ms before its answer is fetched.
    EXPECT_EQ(std::vector<lk::DWORD>(sleeps.begin(), sleeps.begin() + 3),
              (std::vector<lk::DWORD>{20, 110, 50}));

    // The probe takes what waits after 50 ms, then drains twice.
    const std::string probeAnswer = ReaderFirmware::ProbeAnswer();
    const std::vector<DriverCall> probe = CallsAfter(calls, FrameText(kProbeFrame));
    // The checks below index up to probe[3], so a shorter record has to stop the test here.
    ASSERT_GE(probe.size(), 4u);
    EXPECT_EQ(probe[0].atMs - calls[7].atMs, 50u);
    EXPECT_EQ(Describe(probe[0]), "status " + std::to_string(probeAnswer.size()));
    EXPECT_EQ(probe[1].bytes, probeAnswer);
    EXPECT_EQ(Describe(probe[2]), "status 0");
    EXPECT_EQ(Describe(probe[3]), "status 0");

    // Setup, F0 and F1 answers are taken whole by count; the inventory answer byte by byte.
    EXPECT_EQ(Describe(CallsAfter(calls, FrameText(kSetupPass1Frame))[0]), "status 0");
    const std::vector<DriverCall> inventory = CallsAfter(calls, FrameText(kInventoryPass1Frame));
    const std::string answer = ReaderFirmware::InventoryAnswer(
        {Tag(ReaderFirmware::kIso15693, "E004010012345678")}, ReaderFirmware::kIso15693);
    std::string collected;
    // Stops at the next write, the post-read command, so that bytes of its answer are not added to
    // the inventory answer.
    for (const DriverCall& call : inventory) {
        if (call.op == DriverOp::Write) {
            break;
        }
        if (call.op == DriverOp::Read && !call.bytes.empty()) {
            // For a read, `first` is the number of bytes asked for and `second` the number
            // delivered. Asking for one at a time lets the receive stop right at the prompt.
            EXPECT_EQ(call.first, 1u);
            collected += call.bytes;
        }
    }
    EXPECT_EQ(collected, answer);
}

// The ID set beforehand survives the cycle, so the 0 in outcome.read is the only sign that no tag
// was there.
TEST_F(TagReadCycleTest, WithoutATagTheCycleStillClosesTheModule) {
    g_strTagId = "E004010012345678";
    const CycleOutcome outcome = RunCycle();
    EXPECT_EQ(outcome.read, 0);
    EXPECT_EQ(g_strTagId, "E004010012345678");
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(Describe(reader.Calls().back()), "close");
    EXPECT_EQ(display.Entries(), std::vector<StatusEntry>{StatusEntry::Repaint()});
}

TEST_F(TagReadCycleTest, TagsPresentedAndTakenAwayBetweenCyclesAreFollowed) {
    const lk::EmulatedTag first = Tag(ReaderFirmware::kIso15693, "E004010012345678");
    const lk::EmulatedTag second = Tag(ReaderFirmware::kSecondProtocol, "0102030405060708090A");
    // The same tag in two cycles running is reported both times, so a cycle does not suppress
    // repeats. An empty field gives 0 and leaves the last ID standing, first that of `first` and
    // at the end that of `second`.
    const struct {
        std::vector<lk::EmulatedTag> field;
        std::int32_t read;
        std::string id;
    } steps[] = {
        {{first}, 1, "E004010012345678"}, {{first}, 1, "E004010012345678"},
        {{}, 0, "E004010012345678"},      {{second}, 1, "0102030405060708090A"},
        {{}, 0, "0102030405060708090A"},
    };
    for (const auto& step : steps) {
        firmware.SetTags(step.field);
        // Puts one second of virtual time between the cycles.
        clock.Advance(1000);
        EXPECT_EQ(RunCycle().read, step.read);
        EXPECT_EQ(g_strTagId, step.id);
        EXPECT_FALSE(reader.IsOpen());
    }
}

TEST_F(TagReadCycleTest, NoReadAsksForMoreThanTheQueueStatusReported) {
    // The three fields lead through both passes without a capture, a capture in pass 1 and a
    // capture in pass 2.
    const std::vector<lk::EmulatedTag> fields[] = {
        {},
        {Tag(ReaderFirmware::kIso15693, "E004010012345678")},
        {Tag(ReaderFirmware::kSecondProtocol, "0102030405060708090A")},
    };
    for (const std::vector<lk::EmulatedTag>& field : fields) {
        firmware.SetTags(field);
        reader.ClearCalls();
        RunCycle();
        // Counts what may still be read. A status call sets it and each read takes off what it
        // delivered: after a status of 5, a read of 1 leaves 4, and asking for 5 then would fail.
        // It starts at 0, so a read before the first status call fails too, unless it asks for
        // nothing.
        lk::DWORD reported = 0;
        for (const DriverCall& call : reader.Calls()) {
            if (call.op == DriverOp::GetQueueStatus) {
                reported = call.first;
            } else if (call.op == DriverOp::Read) {
                EXPECT_LE(call.first, reported) << Describe(call);
                reported -= call.second;
            }
        }
    }
}

// The 1-based number of the first call of `calls` that matches, from `from` on.
std::size_t CallNumber(const std::vector<DriverCall>& calls, std::size_t from,
                       const std::function<bool(const DriverCall&)>& matches) {
    // Numbers start at 1 so that 0 can mean "none". A number is also the index of the call behind
    // the match, so it can be passed on as `from` to continue the search there.
    for (std::size_t i = from; i < calls.size(); ++i) {
        if (matches(calls[i])) {
            return i + 1;
        }
    }
    return 0;
}

// The read that delivers the prompt of the inventory answer behind `frame`.
std::size_t PromptRead(const std::vector<DriverCall>& calls, const std::string& frame) {
    // The number of the write serves as the start of the second search, which skips prompts of
    // earlier answers. The prompt is a read of its own because inventory answers are fetched byte
    // by byte.
    const std::size_t write = CallNumber(calls, 0, [&](const DriverCall& call) {
        return call.op == DriverOp::Write && call.bytes == frame;
    });
    return CallNumber(calls, write, [](const DriverCall& call) {
        return call.op == DriverOp::Read && call.bytes == ">";
    });
}

// A first run with nothing unplugged records the driver calls of a full cycle. The cycle is then
// repeated once for each of those calls, with the module unplugged at that call, and the expected
// outcome follows from where the call lies relative to the first read and the prompt read.
TEST_F(TagReadCycleTest, UnpluggingAtAnyDriverCallEndsTheCycleQuietlyWithNothingLeftOpen) {
    const struct {
        const char* name;
        lk::BYTE protocol;
        std::string id;
        FrameFields inventory;
    } scenarios[] = {
        {"tag in pass 1", ReaderFirmware::kIso15693, "E004010012345678", kInventoryPass1Frame},
        {"tag in pass 2", ReaderFirmware::kSecondProtocol, "0102030405060708090A",
         kInventoryPass2Frame},
    };
    const std::vector<StatusEntry> noReader = {StatusEntry::Text("No TQ9 Detected")};
    // A failed probe shows its own text first and then the general one; a failed count shows only
    // the general one.
    const std::vector<StatusEntry> probeFailed = {StatusEntry::Text("TQ9 not found"),
                                                  StatusEntry::Text("No TQ9 Detected")};
    for (const auto& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        const lk::EmulatedTag tag = Tag(scenario.protocol, scenario.id);
        firmware.SetTags({tag});
        reader.ClearCalls();
        ASSERT_EQ(RunCycle().read, 1);
        const std::vector<DriverCall> reference = reader.Calls();
        const std::size_t probeRead =
            CallNumber(reference, 0, [](const DriverCall& c) { return c.op == DriverOp::Read; });
        const std::size_t promptRead = PromptRead(reference, FrameText(scenario.inventory));
        // A 0 would mean the call was not found, and the limits used below would then sort the
        // unplug points wrongly.
        ASSERT_GT(probeRead, 0u);
        ASSERT_GT(promptRead, probeRead);

        for (std::size_t unplugAt = 1; unplugAt <= reference.size(); ++unplugAt) {
            SCOPED_TRACE("unplugged at driver call " + std::to_string(unplugAt) + ": " +
                         Describe(reference[unplugAt - 1]));
            // Each unplug point gets its own clock, module and display, so nothing carries over
            // from the run before. The scoped objects are declared after what they install and are
            // therefore destroyed first, which ends the installation while its target still
            // exists. After that the fixture's objects are in use again for the next scenario.
            lk::VirtualClock moduleClock;
            EmulatedReader module(moduleClock);
            lk::RecordingStatusDisplay bar;
            const lk::ScopedClock useClock(moduleClock);
            const lk::ScopedReaderDriver useModule(module);
            const lk::ScopedStatusDisplay useBar(bar);
            module.Firmware().SetTags({tag});
            module.Firmware().UnplugAtCall(unplugAt);
            // A marker that no tag has, so an ID left untouched can be told from one that was
            // captured.
            g_strTagId = "earlier";

            const CycleOutcome outcome = RunCycle();

            EXPECT_FALSE(module.IsOpen());
            if (unplugAt == 1) {
                EXPECT_EQ(outcome.connect, CONNECT_COUNT_FAILED);
                EXPECT_EQ(bar.Entries(), noReader);
            } else if (unplugAt == 2) {
                EXPECT_EQ(outcome.connect, CONNECT_OPEN_FAILED);
                // A failed open is reported by its result alone, without a text on the display.
                EXPECT_TRUE(bar.Entries().empty());
            } else if (unplugAt <= probeRead) {
                // Covers everything from the third call up to and including the first read: if any
                // of it fails, the probe has no answer and the module counts as not found.
                EXPECT_EQ(outcome.connect, CONNECT_NOT_FOUND);
                EXPECT_EQ(bar.Entries(), probeFailed);
            } else {
                EXPECT_EQ(outcome.connect, CONNECT_OK);
                // Losing the module at the prompt read itself still costs the tag, since the
                // answer stays incomplete. One call later the answer is complete, and the capture
                // stands whatever fails afterwards.
                const bool captured = unplugAt > promptRead;
                EXPECT_EQ(outcome.read, captured ? 1 : 0);
                EXPECT_EQ(g_strTagId, captured ? scenario.id : "earlier");
                // Once connected, a lost module puts no text on the display; there is nothing but
                // repaints.
                for (const StatusEntry& entry : bar.Entries()) {
                    EXPECT_EQ(entry.kind, StatusEntry::Kind::Repaint);
                }
                // Close is still called on a module that has gone, so the handle is given back.
                EXPECT_EQ(Describe(module.Calls().back()), "close");
            }
        }
    }
}

}  // namespace
