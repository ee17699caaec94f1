#pragma once
// The reader module's USB-serial driver: the eleven operations the reader link calls. Every
// operation returns a 32-bit status, 0 for success. The comment on each names the export
// ordinal of the vendor library that the Windows backend binds it to.

#include "platform/service_slot.h"
#include "platform/win_types.h"

namespace lk {

using FT_STATUS = DWORD;
using FT_HANDLE = void*;

constexpr FT_STATUS FT_OK = 0;
constexpr FT_STATUS FT_INVALID_HANDLE = 1;
constexpr FT_STATUS FT_DEVICE_NOT_FOUND = 2;
constexpr FT_STATUS FT_DEVICE_NOT_OPENED = 3;
constexpr FT_STATUS FT_IO_ERROR = 4;

// Flags of CountDevices and OpenByDescription, and the purge mask.
constexpr DWORD FT_LIST_NUMBER_ONLY = 0x80000000;
constexpr DWORD FT_OPEN_BY_DESCRIPTION = 2;
constexpr DWORD FT_PURGE_RX = 1;

class IReaderDriver {
public:
    static constexpr const char* kSeamName = "reader driver";
    virtual ~IReaderDriver() = default;

    // 28: with FT_LIST_NUMBER_ONLY, writes the number of attached devices to *count; `unused`
    // is null.
    virtual FT_STATUS CountDevices(DWORD* count, void* unused, DWORD flags) = 0;
    // 27: with FT_OPEN_BY_DESCRIPTION, opens the device whose USB description is `description`.
    virtual FT_STATUS OpenByDescription(const char* description, DWORD flags,
                                        FT_HANDLE* handle) = 0;
    // 16
    virtual FT_STATUS Purge(FT_HANDLE handle, DWORD mask) = 0;
    // 17
    virtual FT_STATUS SetTimeouts(FT_HANDLE handle, DWORD readMs, DWORD writeMs) = 0;
    // 7
    virtual FT_STATUS SetBaudRate(FT_HANDLE handle, DWORD baud) = 0;
    // 10
    virtual FT_STATUS SetDtr(FT_HANDLE handle) = 0;
    // 11
    virtual FT_STATUS ClearDtr(FT_HANDLE handle) = 0;
    // 4
    virtual FT_STATUS Write(FT_HANDLE handle, const void* bytes, DWORD count, DWORD* written) = 0;
    // 18: the number of received bytes waiting in the driver's queue.
    virtual FT_STATUS GetQueueStatus(FT_HANDLE handle, DWORD* waiting) = 0;
    // 3: reads up to `count` bytes; with the link's timeouts it returns what arrived by then.
    virtual FT_STATUS Read(FT_HANDLE handle, void* buffer, DWORD count, DWORD* read) = 0;
    // 2
    virtual FT_STATUS Close(FT_HANDLE handle) = 0;
};

using ReaderDriverSlot = ServiceSlot<IReaderDriver>;

inline IReaderDriver& ReaderDriver() {
    return ReaderDriverSlot::Get();
}

}  // namespace lk
