#include "reader/link_io.h"

#include <algorithm>

lk::FT_HANDLE g_hReader = nullptr;
std::array<lk::BYTE, kRxBufferSize> g_rxBuffer{};

lk::FT_STATUS CountReaders(lk::DWORD& count) {
    return lk::ReaderDriver().CountDevices(&count, nullptr, lk::FT_LIST_NUMBER_ONLY);
}

lk::FT_STATUS OpenReader(const char* description) {
    return lk::ReaderDriver().OpenByDescription(description, lk::FT_OPEN_BY_DESCRIPTION,
                                                &g_hReader);
}

void CloseReader() {
    lk::ReaderDriver().Close(g_hReader);
}

void PurgeReceiveQueue() {
    lk::ReaderDriver().Purge(g_hReader, lk::FT_PURGE_RX);
}

void SetLinkTimeouts(lk::DWORD readMs, lk::DWORD writeMs) {
    lk::ReaderDriver().SetTimeouts(g_hReader, readMs, writeMs);
}

void SetLinkBaudRate(lk::DWORD baud) {
    lk::ReaderDriver().SetBaudRate(g_hReader, baud);
}

void SetLinkDtr() {
    lk::ReaderDriver().SetDtr(g_hReader);
}

void ClearLinkDtr() {
    lk::ReaderDriver().ClearDtr(g_hReader);
}

void WriteText(std::string_view text) {
    lk::DWORD written = 0;
    lk::ReaderDriver().Write(g_hReader, text.data(), static_cast<lk::DWORD>(text.size()), &written);
}

lk::DWORD WaitingBytes() {
    lk::DWORD waiting = 0;
    lk::ReaderDriver().GetQueueStatus(g_hReader, &waiting);
    return waiting;
}

lk::DWORD ReadBytes(lk::BYTE* area, lk::DWORD count) {
    lk::DWORD read = 0;
    lk::ReaderDriver().Read(g_hReader, area, count, &read);
    return std::min(read, count);
}
