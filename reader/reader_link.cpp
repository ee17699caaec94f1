#include "reader/reader_link.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/status_display.h"
#include "reader/command_frames.h"

lk::FT_HANDLE g_hReader = nullptr;
std::array<lk::BYTE, kRxBufferSize> g_rxBuffer{};

namespace {

constexpr lk::DWORD kBaudRate = 115200;
constexpr lk::DWORD kLinkTimeoutMs = 100;
constexpr lk::DWORD kDtrPulseMs = 20;
constexpr lk::DWORD kAfterDtrPulseMs = 110;
constexpr lk::DWORD kProbeAnswerWaitMs = 50;
constexpr std::size_t kProbeAnswerArea = 60;
constexpr lk::DWORD kProbeMinimumAnswer = 3;
constexpr std::string_view kProbeRefusal = "Dela";
constexpr lk::DWORD kDrainPauseMs = 10;
constexpr lk::BYTE kPrompt = '>';

lk::DWORD WaitingBytes() {
    lk::DWORD waiting = 0;
    lk::ReaderDriver().GetQueueStatus(g_hReader, &waiting);
    return waiting;
}

// Never trusts the driver to report more than it was asked for.
lk::DWORD ReadBytes(lk::BYTE* area, lk::DWORD count) {
    lk::DWORD read = 0;
    lk::ReaderDriver().Read(g_hReader, area, count, &read);
    return std::min(read, count);
}

// Where the bytes behind a prompt land: never g_rxBuffer, whose bytes behind the answer must stay
// the drain's fill.
std::array<lk::BYTE, kRxBufferSize> promptTailArea{};

// Reads `count` waiting bytes into `area`, a piece at a time, and forgets them.
void DropBytes(std::span<lk::BYTE> area, lk::DWORD count) {
    while (count > 0) {
        const lk::DWORD piece = std::min(count, static_cast<lk::DWORD>(area.size()));
        const lk::DWORD read = ReadBytes(area.data(), piece);
        if (read == 0) {
            return;
        }
        count -= read;
    }
}

// The byte that ends a prompt answer: the first of whatever is already waiting behind the
// '>', or the '>' itself. The rest is dropped.
lk::BYTE TakePromptTail() {
    const lk::DWORD waiting = WaitingBytes();
    if (waiting == 0) {
        return kPrompt;
    }
    const lk::DWORD piece = std::min(waiting, kRxBufferSize);
    const lk::DWORD read = ReadBytes(promptTailArea.data(), piece);
    if (read == 0) {
        return kPrompt;
    }
    const lk::BYTE last = promptTailArea[0];
    if (read == piece) {
        DropBytes(promptTailArea, waiting - piece);
    }
    return last;
}

}  // namespace

void DiscardBytes(lk::DWORD count) {
    DropBytes(g_rxBuffer, count);
}

std::int32_t ConnectReader() {
    lk::IReaderDriver& driver = lk::ReaderDriver();

    lk::DWORD devices = 0;
    if (driver.CountDevices(&devices, nullptr, lk::FT_LIST_NUMBER_ONLY) != lk::FT_OK) {
        lk::ShowStatusText(kNoReaderText);
        return CONNECT_COUNT_FAILED;
    }
    if (static_cast<std::int32_t>(devices) <= 0) {
        lk::ShowStatusText(kNoReaderText);
        return CONNECT_NOT_FOUND;
    }
    if (driver.OpenByDescription(kReaderDescription, lk::FT_OPEN_BY_DESCRIPTION, &g_hReader) !=
        lk::FT_OK) {
        return CONNECT_OPEN_FAILED;
    }

    driver.Purge(g_hReader, lk::FT_PURGE_RX);
    driver.SetTimeouts(g_hReader, kLinkTimeoutMs, kLinkTimeoutMs);
    driver.SetBaudRate(g_hReader, kBaudRate);
    driver.SetDtr(g_hReader);
    lk::Sleep(kDtrPulseMs);
    driver.ClearDtr(g_hReader);
    lk::Sleep(kAfterDtrPulseMs);

    if (ProbeReader() != PROBE_OK) {
        driver.Close(g_hReader);
        lk::ShowStatusText(kNoReaderText);
        return CONNECT_NOT_FOUND;
    }
    return CONNECT_OK;
}

std::int32_t ProbeReader() {
    WriteFrame(kProbeFrame);
    lk::Sleep(kProbeAnswerWaitMs);

    // Whatever waits beyond the answer area stays queued for the drains that follow a good answer;
    // a refused probe closes the device, which drops it.
    std::array<lk::BYTE, kProbeAnswerArea> answer{};
    const lk::DWORD wanted = std::min<lk::DWORD>(WaitingBytes(), kProbeAnswerArea);
    const lk::DWORD read = ReadBytes(answer.data(), wanted);
    if (read < kProbeMinimumAnswer) {
        lk::ShowStatusText(kProbeFailedText);
        return PROBE_TOO_SHORT;
    }

    std::string text(answer.begin(), answer.begin() + read);
    text.resize(std::min(text.size(), text.find('\0')));
    if (text.starts_with(kProbeRefusal)) {
        lk::ShowStatusText(kProbeFailedText);
        return PROBE_DELA;
    }

    DrainReader();
    DrainReader();
    return PROBE_OK;
}

void DrainReader() {
    for (lk::DWORD waiting = WaitingBytes(); waiting != 0; waiting = WaitingBytes()) {
        DiscardBytes(waiting);
        lk::Sleep(kDrainPauseMs);
    }
    g_rxBuffer.fill(kRxFillByte);
}

lk::DWORD ReceiveUntilPrompt() {
    lk::DWORD length = 0;
    bool complete = false;
    while (true) {
        lk::DWORD emptyPolls = 0;
        while (WaitingBytes() == 0) {
            lk::Sleep(1);
            if (++emptyPolls == kPromptPollLimit) {
                DrainReader();
                return 0;
            }
        }

        // A read that brings nothing, because the device has gone, stores a NUL; the next poll
        // then finds the queue empty and fails the answer.
        lk::BYTE byte = 0;
        ReadBytes(&byte, 1);
        if (byte == kPrompt) {
            complete = true;
            byte = TakePromptTail();
        }

        g_rxBuffer[length] = byte;
        ++length;
        if (length > kMaxPromptAnswer) {
            DrainReader();
            return 0;
        }
        if (complete) {
            return length;
        }
    }
}

void ReceiveCount(lk::DWORD expected, lk::DWORD tries) {
    expected = std::min(expected, kRxBufferSize);
    lk::DWORD waiting = 0;
    for (lk::DWORD attempt = 0; attempt < tries && waiting < expected; ++attempt) {
        lk::Sleep(1);
        waiting = WaitingBytes();
    }
    ReadBytes(g_rxBuffer.data(), std::min(waiting, expected));
}
