/*
 * Brings the reader module from unopened to ready for commands in one pass. ConnectReader counts
 * the devices, opens one by its description, sets up the link and pulses DTR before ProbeReader
 * exchanges a single frame over the open device. A failed probe closes the device again, so a
 * caller owns an open link only on CONNECT_OK.
 */
#include "reader/reader_connection.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/status_display.h"
#include "reader/command_frames.h"
#include "reader/link_io.h"
#include "reader/link_receive.h"

namespace {

constexpr lk::DWORD kBaudRate = 115200;
constexpr lk::DWORD kLinkTimeoutMs = 100;
constexpr lk::DWORD kDtrPulseMs = 20;
constexpr lk::DWORD kAfterDtrPulseMs = 110;
constexpr lk::DWORD kProbeAnswerWaitMs = 50;
constexpr std::size_t kProbeAnswerArea = 60;
constexpr lk::DWORD kProbeMinimumAnswer = 3;
constexpr std::string_view kProbeRefusal = "Dela";

}  // namespace

std::int32_t ConnectReader() {
    lk::DWORD devices = 0;
    if (CountReaders(devices) != lk::FT_OK) {
        lk::ShowStatusText(kNoReaderText);
        return CONNECT_COUNT_FAILED;
    }
    // Read as signed, so a count of 0x80000000 or more turns negative and is treated as no device.
    if (static_cast<std::int32_t>(devices) <= 0) {
        lk::ShowStatusText(kNoReaderText);
        return CONNECT_NOT_FOUND;
    }
    if (OpenReader(kReaderDescription) != lk::FT_OK) {
        return CONNECT_OPEN_FAILED;
    }

    // Bytes left from earlier traffic would otherwise be read as the start of the probe's answer.
    PurgeReceiveQueue();
    SetLinkTimeouts(kLinkTimeoutMs, kLinkTimeoutMs);
    SetLinkBaudRate(kBaudRate);
    SetLinkDtr();
    lk::Sleep(kDtrPulseMs);
    ClearLinkDtr();
    lk::Sleep(kAfterDtrPulseMs);

    if (ProbeReader() != PROBE_OK) {
        CloseReader();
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
    // Without a NUL, find gives npos, the largest size, so the text keeps its full length; "De",
    // NUL, "la" is cut to "De" and is no refusal.
    text.resize(std::min(text.size(), text.find('\0')));
    if (text.starts_with(kProbeRefusal)) {
        lk::ShowStatusText(kProbeFailedText);
        return PROBE_DELA;
    }

    DrainReader();
    DrainReader();
    return PROBE_OK;
}
