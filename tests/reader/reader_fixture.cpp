#include "reader_fixture.h"

#include <algorithm>

#include "reader/command_frames.h"
#include "reader/link_io.h"
#include "reader/reader_connection.h"
#include "reader/tag_inventory.h"

lk::EmulatedTag Tag(lk::BYTE protocol, const std::string& id) {
    lk::EmulatedTag tag{.protocol = protocol, .id = {}};
    for (std::size_t i = 0; i + 1 < id.size(); i += 2) {
        tag.id.push_back(static_cast<lk::BYTE>(std::stoul(id.substr(i, 2), nullptr, 16)));
    }
    return tag;
}

void LoadAnswer(const std::string& answer) {
    g_rxBuffer.fill(kRxFillByte);
    std::copy(answer.begin(), answer.end(), g_rxBuffer.begin());
}

ReaderTest::ReaderTest() {
    g_hReader = nullptr;
    g_rxBuffer.fill(0);
    g_strTagId.clear();
}

void ReaderTest::OpenLink() {
    ASSERT_EQ(ConnectReader(), CONNECT_OK);
    reader.ClearCalls();
    clock.ClearSleeps();
    display.ClearEntries();
}

CycleOutcome ReaderTest::RunCycle() {
    CycleOutcome outcome;
    outcome.connect = ConnectReader();
    if (outcome.connect != CONNECT_OK) {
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
    lk::ReaderDriver().GetQueueStatus(g_hReader, &waiting);
    return waiting;
}

bool ReaderTest::BufferIsFillOnly(std::size_t from) const {
    return std::all_of(g_rxBuffer.begin() + static_cast<std::ptrdiff_t>(from), g_rxBuffer.end(),
                       [](lk::BYTE byte) { return byte == kRxFillByte; });
}

std::vector<lk::DWORD> ReaderTest::SleepDurations() const {
    std::vector<lk::DWORD> durations;
    for (const lk::VirtualClock::SleepRecord& sleep : clock.Sleeps()) {
        durations.push_back(sleep.milliseconds);
    }
    return durations;
}
