#pragma once
// The reader link's I/O: the open module's handle, the receive buffer, and every call that reaches
// the driver. Nothing else in the reader link talks to the driver, so the layers above see one
// narrow set of operations on the open module.

#include <array>
#include <string_view>

#include "platform/reader_driver.h"

constexpr lk::DWORD kRxBufferSize = 3000;
// Fill of g_rxBuffer behind a fresh answer. It is none of '[', ',' and '>', so whatever a scan
// reads behind an answer can neither end an ID nor look like a prompt.
constexpr lk::BYTE kRxFillByte = 0xCC;

// The open module, null at start. Only OpenReader writes it; closing does not reset it.
extern lk::FT_HANDLE g_hReader;
// Every receive writes into it from index 0; only the receiving routine's count says how many of
// its bytes belong to the answer.
extern std::array<lk::BYTE, kRxBufferSize> g_rxBuffer;

// The number of attached devices; its status is the driver's.
lk::FT_STATUS CountReaders(lk::DWORD& count);
// Opens the device with USB description `description` into g_hReader.
lk::FT_STATUS OpenReader(const char* description);
void CloseReader();

// Link settings of the open module. Their statuses are not looked at.
void PurgeReceiveQueue();
void SetLinkTimeouts(lk::DWORD readMs, lk::DWORD writeMs);
void SetLinkBaudRate(lk::DWORD baud);
void SetLinkDtr();
void ClearLinkDtr();

// Sends `text` in a single write; neither status nor count is looked at.
void WriteText(std::string_view text);
// The number of received bytes waiting in the driver's queue.
lk::DWORD WaitingBytes();
// Reads up to `count` waiting bytes into `area`. Returns how many came, never more than `count`
// whatever the driver reports.
lk::DWORD ReadBytes(lk::BYTE* area, lk::DWORD count);
