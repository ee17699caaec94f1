#pragma once
// The link to the reader module: finding, opening, setting up and probing it once per tick, and
// the three receive routines on which every exchange with it rests.

#include <array>
#include <cstdint>

#include "platform/reader_driver.h"

// USB device description the module is opened by.
inline constexpr const char* kReaderDescription = "Velmor-TQ9";
// Texts the link stores as the bar window's text.
inline constexpr const char* kNoReaderText = "No TQ9 Detected";
inline constexpr const char* kProbeFailedText = "TQ9 not found";

constexpr lk::DWORD kRxBufferSize = 3000;
// Fill of g_rxBuffer behind a fresh answer. It is none of '[', ',' and '>', so whatever a scan
// reads behind an answer can neither end an ID nor look like a prompt.
constexpr lk::BYTE kRxFillByte = 0xCC;
// A prompt answer longer than this fails, even when its last byte is the prompt.
constexpr lk::DWORD kMaxPromptAnswer = 2990;
// Empty queue polls, 1 ms apart, after which ReceiveUntilPrompt gives up waiting for a byte.
constexpr lk::DWORD kPromptPollLimit = 250;

enum ConnectResult : std::int32_t {
    CONNECT_OK = 0,            // connected and probed; the device stays open
    CONNECT_OPEN_FAILED = 1,   // no text is shown
    CONNECT_NOT_FOUND = 2,     // no device attached, or the probe failed
    CONNECT_COUNT_FAILED = 3,  // the driver could not count its devices
};

enum ProbeResult : std::int32_t {
    PROBE_OK = 0,
    PROBE_TOO_SHORT = 1,  // fewer than 3 bytes came back
    PROBE_DELA = 2,       // the answer begins with "Dela"
};

// The open module, null at start. Only ConnectReader's open writes it; closing does not reset it.
extern lk::FT_HANDLE g_hReader;
// Every receive writes into it from index 0; only the receiving routine's count says how many of
// its bytes belong to the answer.
extern std::array<lk::BYTE, kRxBufferSize> g_rxBuffer;

// Counts, opens, sets up and probes the module. Returns a ConnectResult; only CONNECT_OK leaves
// the device open, and the caller closes it.
std::int32_t ConnectReader();
// Sends the probe frame and judges the answer. Returns a ProbeResult.
std::int32_t ProbeReader();
// Takes everything waiting off the link, then fills g_rxBuffer with kRxFillByte.
void DrainReader();
// Collects an answer ending with the prompt '>' into g_rxBuffer, one read per byte. Returns its
// length, or 0 when no complete answer came (the link is then drained).
lk::DWORD ReceiveUntilPrompt();
// Takes an answer of known length off the link, polling at most `tries` times, 1 ms apart, for
// `expected` bytes; reads what came, up to `expected`, into g_rxBuffer. Bytes beyond stay queued.
void ReceiveCount(lk::DWORD expected, lk::DWORD tries);

// Reads and drops `count` waiting bytes, using g_rxBuffer as scratch, never more than it holds at
// a time.
void DiscardBytes(lk::DWORD count);
