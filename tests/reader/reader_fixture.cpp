/*
 * Sets up the state the reader tests start from and turns recorded driver calls and sleeps into
 * values that are easy to compare. g_hReader, g_rxBuffer and g_strTagId are globals that outlive a
 * test, so the constructor resets them for each one. The helpers go through the installed driver,
 * so their own calls land in the log that the tests inspect.
 */
#include "reader_fixture.h"

#include <algorithm>

#include "reader/command_frames.h"
#include "reader/link_io.h"
#include "reader/reader_connection.h"
#include "reader/tag_inventory.h"

namespace lk {

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of StatusEntry.
void PrintTo(const StatusEntry& entry, std::ostream* out) {
    if (entry.kind == StatusEntry::Kind::Repaint) {
        *out << "{Repaint}";
    } else {
        *out << "{Text,\"" << entry.text << "\"}";
    }
}

}  // namespace lk

lk::EmulatedTag Tag(lk::BYTE protocol, const std::string& id) {
    lk::EmulatedTag tag{.protocol = protocol, .id = {}};
    // Two digits make one byte: 0A1B gives 0x0A and 0x1B. Comparing i + 1 with the size avoids
    // wrapping below zero for an empty text and drops an odd last digit.
    for (std::size_t i = 0; i + 1 < id.size(); i += 2) {
        tag.id.push_back(static_cast<lk::BYTE>(std::stoul(id.substr(i, 2), nullptr, 16)));
    }
    return tag;
}

std::string Describe(const lk::DriverCall& call) {
    using lk::DriverOp;
    switch (call.op) {
        case DriverOp::CountDevices:
            return "count";
        case DriverOp::OpenByDescription:
            return "open " + call.bytes;
        case DriverOp::Purge:
            return "purge " + std::to_string(call.first);
        case DriverOp::SetTimeouts:
            return "timeouts " + std::to_string(call.first) + "/" + std::to_string(call.second);
        case DriverOp::SetBaudRate:
            return "baud " + std::to_string(call.first);
        case DriverOp::SetDtr:
            return "dtr on";
        case DriverOp::ClearDtr:
            return "dtr off";
        case DriverOp::Write:
            return "write " + call.bytes;
        case DriverOp::GetQueueStatus:
            return "status " + std::to_string(call.first);
        case DriverOp::Read:
            // Delivered comes before requested: 20 of 53 bytes would print as read 20/53.
            return "read " + std::to_string(call.second) + "/" + std::to_string(call.first);
        case DriverOp::Close:
            return "close";
    }
    return "?";
}

std::vector<std::string> Outline(const std::vector<lk::DriverCall>& calls) {
    std::vector<std::string> lines;
    for (const lk::DriverCall& call : calls) {
        // A write, status 0, status 19 and read 19/19 become the write line and one receive line.
        // Any other call in between starts a new receive line.
        const bool receiving =
            call.op == lk::DriverOp::GetQueueStatus || call.op == lk::DriverOp::Read;
        if (!receiving) {
            lines.push_back(Describe(call));
        } else if (lines.empty() || lines.back() != "receive") {
            lines.emplace_back("receive");
        }
    }
    return lines;
}

void LoadAnswer(const std::string& answer) {
    // Filling has to come first, or it would wipe the answer. The answer must fit into g_rxBuffer.
    g_rxBuffer.fill(kRxFillByte);
    std::copy(answer.begin(), answer.end(), g_rxBuffer.begin());
}

ReaderTest::ReaderTest() {
    g_hReader = nullptr;
    g_rxBuffer.fill(0);
    g_strTagId.clear();
}

void ReaderTest::OpenLink() {
    // On failure ASSERT_EQ leaves this method alone, not the calling test, and the logs stay
    // uncleared.
    ASSERT_EQ(ConnectReader(), CONNECT_OK);
    reader.ClearCalls();
    clock.ClearSleeps();
    display.ClearEntries();
}

CycleOutcome ReaderTest::RunCycle() {
    CycleOutcome outcome;
    outcome.connect = ConnectReader();
    if (outcome.connect != CONNECT_OK) {
        // A failed connection has already closed the device, so no close is needed and read keeps
        // its -1.
        return outcome;
    }
    outcome.read = ReadTagId();
    if (outcome.read == 1) {
        SendPostReadCommand();
    }
    lk::ReaderDriver().Close(g_hReader);
    return outcome;
}

lk::DWORD ReaderTest::Waiting() {
    lk::DWORD waiting = 0;
    // This query is logged like any other, so a test interested in the last call must look at it
    // before asking for Waiting.
    lk::ReaderDriver().GetQueueStatus(g_hReader, &waiting);
    return waiting;
}

std::vector<lk::DWORD> ReaderTest::SleepDurations() const {
    std::vector<lk::DWORD> durations;
    for (const lk::VirtualClock::SleepRecord& sleep : clock.Sleeps()) {
        durations.push_back(sleep.milliseconds);
    }
    return durations;
}
