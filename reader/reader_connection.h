#pragma once
// The connection to the reader module: finding, opening, setting up and probing it once per tick.

#include <cstdint>

// USB device description the module is opened by.
inline constexpr const char* kReaderDescription = "Velmor-TQ9";
// Texts the link stores as the bar window's text.
inline constexpr const char* kNoReaderText = "No TQ9 Detected";
inline constexpr const char* kProbeFailedText = "TQ9 not found";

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

// Counts, opens, sets up and probes the module. Returns a ConnectResult; only CONNECT_OK leaves
// the device open, and the caller closes it.
std::int32_t ConnectReader();
// Sends the probe frame and judges the answer. Returns a ProbeResult.
std::int32_t ProbeReader();
