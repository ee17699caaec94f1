#pragma once
// An emulated reader module behind the driver seam, on the given clock, recording every driver
// call, so tests and benchmarks run the reader link without hardware.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/reader_driver.h"
#include "platform/sim/bounded_log.h"
#include "platform/sim/reader_firmware.h"

namespace lk {

enum class DriverOp {
    CountDevices,
    OpenByDescription,
    Purge,
    SetTimeouts,
    SetBaudRate,
    SetDtr,
    ClearDtr,
    Write,
    GetQueueStatus,
    Read,
    Close,
};

// One driver call as the emulation saw it.
struct DriverCall {
    DriverOp op = DriverOp::CountDevices;
    std::uint64_t atMs = 0;
    FT_STATUS status = FT_OK;
    // CountDevices: flags, count reported. OpenByDescription: flags. Purge: mask. SetTimeouts:
    // read ms, write ms. SetBaudRate: baud. Write: bytes given, bytes written. GetQueueStatus:
    // bytes reported. Read: bytes asked for, bytes read.
    DWORD first = 0;
    DWORD second = 0;
    // OpenByDescription: the description. Write: the bytes written. Read: the bytes read.
    std::string bytes;
};

// The in-process driver of an emulated module: it puts a ReaderFirmware behind the driver seam
// as the vendor's driver puts the real module, with the driver's receive queue, its handles and
// the rate a fresh open starts at, and records every call. Reads never wait: they deliver what has
// arrived.
class EmulatedReader final : public IReaderDriver {
public:
    // Reads time from `clock`, which must outlive the driver.
    explicit EmulatedReader(IClock& clock);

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

    // The module at the end of the line, with its scenario controls.
    ReaderFirmware& Firmware() { return firmware_; }

    // The driver cannot count its devices.
    void SetCountFails(bool fails);
    // Another program holds the device, so opening it fails.
    void SetOpenFails(bool fails);

    // The driver calls so far, in order: the newest kDefaultCallCapacity of them (or as many as
    // set), so a program that runs for days holds a bounded record.
    static constexpr std::size_t kDefaultCallCapacity = std::size_t{1} << 18;
    std::vector<DriverCall> Calls() const;
    void ClearCalls();
    void SetCallCapacity(std::size_t calls);
    // Whether a handle is open that nobody has closed.
    bool IsOpen() const;

private:
    std::uint64_t NowUs() const;
    // Counts and stamps the call; false once the module has been unplugged, by this call or an
    // earlier one. Whatever was queued is lost once the module has gone.
    bool BeginCall(DriverCall& call);
    // BeginCall, then whether the module is there and `handle` is the open one.
    FT_STATUS HandleStatus(DriverCall& call, FT_HANDLE handle);
    // Records a call that only needs an open handle and changes nothing on the line.
    FT_STATUS RecordHandleCall(DriverOp op, FT_HANDLE handle, DWORD first = 0, DWORD second = 0);
    bool IsCurrent(FT_HANDLE handle) const;
    // Moves the answer bytes that have arrived by now into the receive queue.
    void DeliverArrived();
    // Forgets everything on the line and everything queued.
    void DropLink();

    IClock& clock_;
    ReaderFirmware firmware_;
    mutable std::mutex mutex_;

    bool countFails_ = false;
    bool openFails_ = false;
    std::uint64_t removalsSeen_ = 0;

    // Each open hands out the next of these in turn, so a handle kept from one of the last opens
    // is told apart from the current one.
    std::array<BYTE, 64> handleTokens_{};
    std::size_t opens_ = 0;
    FT_HANDLE openHandle_ = nullptr;
    std::deque<BYTE> queue_;
    BoundedLog<DriverCall> calls_{kDefaultCallCapacity};
};

}  // namespace lk
