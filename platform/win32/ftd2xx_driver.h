#pragma once
// The reader driver seam on the FTDI D2XX library, bound once at start by export ordinal. The
// library is looked for only in the program's own folder and in the system folder: never in the
// current folder or along PATH, where anyone could have put a library of that name.

#include <memory>
#include <string>

#include "platform/win32/busy_device_notice.h"
#include "platform/win32/ftd2xx_entry_points.h"

namespace lk {

class Ftd2xxDriver final : public IReaderDriver {
public:
    // Null when the library or one of its entry points is missing; `error` then says which, and
    // what to install, in words for the user. A module that another program holds is told to
    // `notices`, which must outlive the driver.
    static std::unique_ptr<Ftd2xxDriver> Load(INotices& notices, std::string& error);
    ~Ftd2xxDriver() override;

    Ftd2xxDriver(const Ftd2xxDriver&) = delete;
    Ftd2xxDriver& operator=(const Ftd2xxDriver&) = delete;

    FT_STATUS CountDevices(DWORD* count, void* unused, DWORD flags) override;
    FT_STATUS OpenByDescription(const char* description, DWORD flags, FT_HANDLE* handle) override;
    FT_STATUS Purge(FT_HANDLE handle, DWORD mask) override;
    FT_STATUS SetTimeouts(FT_HANDLE handle, DWORD readMs, DWORD writeMs) override;
    FT_STATUS SetBaudRate(FT_HANDLE handle, DWORD baud) override;
    FT_STATUS SetDtr(FT_HANDLE handle) override;
    FT_STATUS ClearDtr(FT_HANDLE handle) override;
    FT_STATUS Write(FT_HANDLE handle, const void* bytes, DWORD count, DWORD* written) override;
    FT_STATUS GetQueueStatus(FT_HANDLE handle, DWORD* waiting) override;
    FT_STATUS Read(FT_HANDLE handle, void* buffer, DWORD count, DWORD* read) override;
    FT_STATUS Close(FT_HANDLE handle) override;

private:
    struct EntryPoints {
        ftd2xx::CountDevicesFn countDevices = nullptr;
        ftd2xx::OpenByDescriptionFn openByDescription = nullptr;
        ftd2xx::PurgeFn purge = nullptr;
        ftd2xx::SetTimeoutsFn setTimeouts = nullptr;
        ftd2xx::SetBaudRateFn setBaudRate = nullptr;
        ftd2xx::HandleOnlyFn setDtr = nullptr;
        ftd2xx::HandleOnlyFn clearDtr = nullptr;
        ftd2xx::WriteFn write = nullptr;
        ftd2xx::GetQueueStatusFn getQueueStatus = nullptr;
        ftd2xx::ReadFn read = nullptr;
        ftd2xx::HandleOnlyFn close = nullptr;
    };

    Ftd2xxDriver(HMODULE library, const EntryPoints& entryPoints, INotices& notices)
        : library_(library), entryPoints_(entryPoints), busyNotice_(notices) {}

    HMODULE library_;
    EntryPoints entryPoints_;
    BusyDeviceNotice busyNotice_;
};

}  // namespace lk
