#pragma once
// The reader driver where the D2XX library is not installed and only PC/SC readers are wanted:
// the module is simply never there.

#include "platform/reader_driver.h"

namespace lk {

class AbsentModuleDriver final : public IReaderDriver {
public:
    FT_STATUS CountDevices(DWORD* count, void*, DWORD) override {
        *count = 0;
        return FT_OK;
    }
    FT_STATUS OpenByDescription(const char*, DWORD, FT_HANDLE*) override {
        return FT_DEVICE_NOT_FOUND;
    }
    FT_STATUS Purge(FT_HANDLE, DWORD) override { return FT_INVALID_HANDLE; }
    FT_STATUS SetTimeouts(FT_HANDLE, DWORD, DWORD) override { return FT_INVALID_HANDLE; }
    FT_STATUS SetBaudRate(FT_HANDLE, DWORD) override { return FT_INVALID_HANDLE; }
    FT_STATUS SetDtr(FT_HANDLE) override { return FT_INVALID_HANDLE; }
    FT_STATUS ClearDtr(FT_HANDLE) override { return FT_INVALID_HANDLE; }
    FT_STATUS Write(FT_HANDLE, const void*, DWORD, DWORD* written) override {
        *written = 0;
        return FT_INVALID_HANDLE;
    }
    FT_STATUS GetQueueStatus(FT_HANDLE, DWORD* waiting) override {
        *waiting = 0;
        return FT_INVALID_HANDLE;
    }
    FT_STATUS Read(FT_HANDLE, void*, DWORD, DWORD* read) override {
        *read = 0;
        return FT_INVALID_HANDLE;
    }
    FT_STATUS Close(FT_HANDLE) override { return FT_INVALID_HANDLE; }
};

}  // namespace lk
