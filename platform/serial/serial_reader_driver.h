#pragma once
// The reader driver on the kernel's serial driver: the module is a USB serial port of the FTDI
// driver, found in sysfs by its product string and opened under /dev. Both roots are parameters
// so that tests and a private mount namespace can stand in for the real trees.

#include <cstdint>
#include <filesystem>
#include <map>

#include "platform/reader_driver.h"
#include "platform/serial/port_access_report.h"

namespace lk {

struct SerialRoots {
    std::filesystem::path sysfs = "/sys";
    std::filesystem::path dev = "/dev";
};

class SerialReaderDriver final : public IReaderDriver {
public:
    // Each open of the module's port is told to `report`, when given, which outlives this.
    explicit SerialReaderDriver(SerialRoots roots = {}, PortAccessReport* report = nullptr);
    // Closes every port still open.
    ~SerialReaderDriver() override;
    SerialReaderDriver(const SerialReaderDriver&) = delete;
    SerialReaderDriver& operator=(const SerialReaderDriver&) = delete;

    // Counts every port of the FTDI driver, the module's and any other, as the vendor's driver
    // counts its devices.
    FT_STATUS CountDevices(DWORD* count, void* unused, DWORD flags) override;
    // Opens the port exclusively, raw 8N1 without flow control, at the chip's default 9600 baud.
    FT_STATUS OpenByDescription(const char* description, DWORD flags, FT_HANDLE* handle) override;
    FT_STATUS Purge(FT_HANDLE handle, DWORD mask) override;
    FT_STATUS SetTimeouts(FT_HANDLE handle, DWORD readMs, DWORD writeMs) override;
    FT_STATUS SetBaudRate(FT_HANDLE handle, DWORD baud) override;
    FT_STATUS SetDtr(FT_HANDLE handle) override;
    FT_STATUS ClearDtr(FT_HANDLE handle) override;
    // Waits at most the write time-out for the port to take the bytes.
    FT_STATUS Write(FT_HANDLE handle, const void* bytes, DWORD count, DWORD* written) override;
    FT_STATUS GetQueueStatus(FT_HANDLE handle, DWORD* waiting) override;
    // Waits at most the read time-out for `count` bytes and delivers what arrived by then.
    FT_STATUS Read(FT_HANDLE handle, void* buffer, DWORD count, DWORD* read) override;
    FT_STATUS Close(FT_HANDLE handle) override;

private:
    struct Port {
        int fd = -1;
        DWORD readTimeoutMs = 0;
        DWORD writeTimeoutMs = 0;
    };

    // The open port behind a handle, or null for a handle that is closed or was never handed out.
    Port* Find(FT_HANDLE handle);
    FT_STATUS ChangeDtr(FT_HANDLE handle, unsigned long request);

    SerialRoots roots_;
    PortAccessReport* report_;
    // Handles are keys of this table and never reused, so a handle kept after its close finds
    // nothing instead of someone else's port.
    std::map<std::uintptr_t, Port> ports_;
    std::uintptr_t nextHandle_ = 1;
};

}  // namespace lk
