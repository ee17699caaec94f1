/*
 * Checks the order of driver calls that make up a connection, the state and status text a failed
 * attempt leaves, and how the probe's answer is judged. ConnectReader ends with the probe, so a
 * refused probe fails the whole connection and puts its own text before the connection's text. The
 * first three tests call ConnectReader on an unopened device; the probe tests start from OpenLink
 * and call ProbeReader directly, with its answer replaced in the firmware.
 */
#include "reader/reader_connection.h"

#include <gtest/gtest.h>

#include <functional>

#include "reader/link_io.h"
#include "reader/link_receive.h"
#include "reader_fixture.h"

namespace {

using lk::EmulatedReader;
using lk::ReaderFirmware;
using lk::StatusEntry;

class ReaderConnectionTest : public ReaderTest {
protected:
    // What the first read asked of the driver for.
    lk::DWORD FirstReadAsked() const {
        for (const lk::DriverCall& call : reader.Calls()) {
            if (call.op == lk::DriverOp::Read) {
                return call.first;
            }
        }
        // Without a read the result is 0, which also passes a check against an upper bound.
        return 0;
    }
};

TEST_F(ReaderConnectionTest, ConnectsOpensSetsUpAndProbesTheModule) {
    EXPECT_EQ(ConnectReader(), CONNECT_OK);
    EXPECT_TRUE(reader.IsOpen());
    EXPECT_NE(g_hReader, nullptr);
    EXPECT_TRUE(display.Entries().empty());
    const std::vector<std::string> expected = {
        "count",   "open Velmor-TQ9",        "purge 1", "timeouts 100/100", "baud 115200", "dtr on",
        "dtr off", "write 0108000304FF0000", "receive",
    };
    // Outline folds polls and reads into one line, so the list does not depend on how many polls
    // the answer took.
    EXPECT_EQ(Outline(reader.Calls()), expected);
    // The outer parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(SleepDurations(), (std::vector<lk::DWORD>{20, 110, 50}));
}

struct ConnectCase {
    const char* name;
    std::function<void(EmulatedReader&)> arrange;
    std::int32_t result;
    std::vector<StatusEntry> texts;
};

TEST_F(ReaderConnectionTest, EveryFailedConnectionLeavesTheDeviceClosedWithItsText) {
    const std::vector<StatusEntry> noReader = {StatusEntry::Text("No TQ9 Detected")};
    const std::vector<StatusEntry> probeFailed = {StatusEntry::Text("TQ9 not found"),
                                                  StatusEntry::Text("No TQ9 Detected")};
    // A silent module and a refused probe return the same code as an absent device; the probe's
    // extra text tells them apart. A failed open is the one case that writes no text.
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
             r.Firmware().OverrideAnswer(ReaderFirmware::kProbeCommand, "Delayed start\r\n");
         },
         CONNECT_NOT_FOUND, probeFailed},
    };
    for (const ConnectCase& scenario : cases) {
        SCOPED_TRACE(scenario.name);
        // A reader and display of its own keep a switch such as SetOpenFails from reaching the
        // next case. useCase is declared after caseSim and is therefore destroyed before it.
        lk::SimPlatform caseSim = lk::MakeSimPlatform({.clock = &clock});
        const lk::ScopedPlatform useCase(caseSim.Parts());
        EmulatedReader& module = caseSim.reader;
        const lk::RecordingStatusDisplay& bar = caseSim.display;
        scenario.arrange(module);

        EXPECT_EQ(ConnectReader(), scenario.result);
        EXPECT_FALSE(module.IsOpen());
        EXPECT_EQ(bar.Entries(), scenario.texts);
        EXPECT_EQ(bar.CurrentText(),
                  scenario.texts.empty() ? "--- NO DATA ---" : "No TQ9 Detected");
    }
}

TEST_F(ReaderConnectionTest, AfterAFailedProbeTheNextTickOpensTheModuleAgain) {
    firmware.SetSilent(true);
    ASSERT_EQ(ConnectReader(), CONNECT_NOT_FOUND);
    firmware.SetSilent(false);
    // Works only if the failed attempt left the device ready to be opened again.
    EXPECT_EQ(ConnectReader(), CONNECT_OK);
    EXPECT_TRUE(reader.IsOpen());
}

TEST_F(ReaderConnectionTest, ProbeJudgesTheStartOfTheAnswer) {
    // Fewer than three bytes are too short. Beyond that, just an exact Dela at offset 0 is
    // refused: Del lacks the fourth byte, and xDelay starts one byte late. The explicit lengths 6
    // and 4 keep the embedded zero bytes, at which the strings would otherwise end.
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
        SCOPED_TRACE(::testing::PrintToString(probe.answer));
        firmware.OverrideAnswer(ReaderFirmware::kProbeCommand, probe.answer);
        // Clearing both logs limits the checks below to this case.
        reader.ClearCalls();
        display.ClearEntries();
        EXPECT_EQ(ProbeReader(), probe.result);
        const std::vector<StatusEntry> texts =
            probe.result == PROBE_OK ? std::vector<StatusEntry>{}
                                     : std::vector<StatusEntry>{StatusEntry::Text("TQ9 not found")};
        EXPECT_EQ(display.Entries(), texts);
        EXPECT_LE(FirstReadAsked(), 60u);
        // The probe reads at most 60 bytes, so a long answer could leave a rest that the next case
        // would take for its own.
        DrainReader();
    }
}

TEST_F(ReaderConnectionTest, ProbeReadsAtMost60BytesAndAGoodAnswerIsDrainedBehindThem) {
    OpenLink();
    firmware.OverrideAnswer(ReaderFirmware::kProbeCommand, std::string(500, 'x'));
    EXPECT_EQ(ProbeReader(), PROBE_OK);
    EXPECT_EQ(FirstReadAsked(), 60u);
    // The log was emptied by OpenLink, so index 2 is the probe's read only while exactly two calls
    // precede it. Its second value is the number of bytes delivered.
    EXPECT_EQ(reader.Calls()[2].second, 60u);
    Wait(100);
    EXPECT_EQ(Waiting(), 0u);
    EXPECT_TRUE(BufferIsFillOnly());
}

}  // namespace
