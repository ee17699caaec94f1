#pragma once
// A reader module on a 115200-baud link, behind the driver seam: it parses the frames written to
// it, answers them at link speed on the given clock, and records every driver call, so tests and
// the demonstration run the reader link without hardware.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/reader_driver.h"
#include "platform/sim/bounded_log.h"

namespace lk {

// A tag in the reader's field.
struct EmulatedTag {
    // The protocol byte of the setup frame under which the module sees the tag.
    BYTE protocol = 0;
    // The tag's ID, most significant byte first; the module reports it least significant first.
    std::vector<BYTE> id;
};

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

// The firmware takes each write as one whole frame of upper-case hexadecimal text and answers a
// malformed frame, or an unknown command, with ErrorAnswer(). Until the link runs at 115200 baud
// the module hears only noise and answers nothing. Reads never wait: they deliver what has
// arrived.
class EmulatedReader final : public IReaderDriver {
public:
    // Protocol bytes of the two setup frames the module knows.
    static constexpr BYTE kIso15693 = 0x02;
    static constexpr BYTE kSecondProtocol = 0x13;

    // Command codes of the module's firmware.
    static constexpr BYTE kProbeCommand = 0xFF;
    static constexpr BYTE kSetupCommand = 0x10;
    static constexpr BYTE kF0Command = 0xF0;
    static constexpr BYTE kF1Command = 0xF1;
    static constexpr BYTE kInventory15693Command = 0x14;
    static constexpr BYTE kInventorySecondCommand = 0x34;
    static constexpr BYTE kPostReadCommand = 0x19;

    // 115200 baud with a start and a stop bit: about 11.5 bytes per millisecond.
    static constexpr std::uint64_t kLinkByteTimeUs = 87;

    static constexpr const char* kDescription = "Velmor-TQ9";

    // The module's own answers.
    static const std::string& ProbeAnswer();
    static const std::string& SetupAnswer();    // 53 bytes
    static const std::string& ControlAnswer();  // 22 bytes, for F0 and F1
    static const std::string& PostReadAnswer();
    static const std::string& ErrorAnswer();  // to a malformed or unknown frame
    // What the module answers to an inventory frame with `tags` in the field under `protocol`.
    static std::string InventoryAnswer(const std::vector<EmulatedTag>& tags, BYTE protocol);

    // Reads time from `clock`, which must outlive the emulation.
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

    // Scenario controls. Each may be called from any thread at any time, also between the calls
    // of a running poll cycle; a change reaches the answers to frames written after it.

    // Plugged in (the default) or not. Plugging in also ends an unplug by UnplugAtCall.
    void SetAttached(bool attached);
    // The driver cannot count its devices.
    void SetCountFails(bool fails);
    // Another program holds the device, so opening it fails.
    void SetOpenFails(bool fails);
    // The module takes frames but answers nothing.
    void SetSilent(bool silent);
    // Replaces the module's own answer to every frame with `command` by `answer`, byte for byte:
    // garbage, oversized answers, answers without a prompt, a probe answer beginning with "Dela".
    void OverrideAnswer(BYTE command, std::string answer);
    void RestoreAnswers();
    // Time between two answer bytes; more than the receive time-out makes bytes trickle in too
    // slowly. kLinkByteTimeUs restores link speed.
    void SetByteTimeUs(std::uint64_t microseconds);
    // The tags in the field, for every inventory from now on.
    void SetTags(std::vector<EmulatedTag> tags);
    // The device is pulled out at the `n`th driver call from now (1: the next call). That call
    // and every later one fails, reads deliver nothing, and what was queued is lost. Close still
    // releases the handle it is given.
    void UnplugAtCall(std::size_t n);

    // The driver calls so far, in order: the newest kDefaultCallCapacity of them (or as many as
    // set), so a program that runs for days holds a bounded record.
    static constexpr std::size_t kDefaultCallCapacity = std::size_t{1} << 18;
    std::vector<DriverCall> Calls() const;
    void ClearCalls();
    void SetCallCapacity(std::size_t calls);
    // Whether a handle is open that nobody has closed.
    bool IsOpen() const;
    // The protocol byte of the last setup frame, 0 before any.
    BYTE SelectedProtocol() const;

private:
    // Answer bytes on their way: byte k is in the driver's queue from firstUs + (k + 1) * byteUs.
    struct Transmission {
        std::string bytes;
        std::uint64_t firstUs = 0;
        std::uint64_t byteUs = 0;
        std::size_t delivered = 0;
    };

    std::uint64_t NowUs() const;
    // Counts and stamps the call; false once the device has been unplugged, by this call or an
    // earlier one.
    bool BeginCall(DriverCall& call);
    // BeginCall, then whether the device is there and `handle` is the open one.
    FT_STATUS HandleStatus(DriverCall& call, FT_HANDLE handle);
    // Records a call that only needs an open handle and changes nothing on the emulated line.
    FT_STATUS RecordHandleCall(DriverOp op, FT_HANDLE handle, DWORD first = 0, DWORD second = 0);
    bool IsCurrent(FT_HANDLE handle) const;
    // Moves the answer bytes that have arrived by now into the driver's queue.
    void DeliverArrived();
    // Drops everything on its way and everything queued.
    void DropLink();
    void TakeFrame(const std::string& text);
    void Answer(const std::string& bytes, std::uint64_t readyUs);
    std::string AnswerFor(BYTE command, const std::vector<BYTE>& parameters);

    IClock& clock_;
    mutable std::mutex mutex_;

    bool attached_ = true;
    bool countFails_ = false;
    bool openFails_ = false;
    bool silent_ = false;
    bool unplugged_ = false;
    std::size_t unplugAtCall_ = 0;  // 0: never
    std::size_t callsMade_ = 0;
    std::uint64_t byteUs_ = kLinkByteTimeUs;
    std::map<BYTE, std::string> overrides_;
    std::vector<EmulatedTag> tags_;

    // Each open hands out the next of these in turn, so a handle kept from one of the last opens
    // is told apart from the current one.
    std::array<BYTE, 64> handleTokens_{};
    std::size_t opens_ = 0;
    FT_HANDLE openHandle_ = nullptr;
    DWORD baud_ = 0;
    BYTE protocol_ = 0;
    std::uint64_t lineFreeUs_ = 0;
    std::deque<Transmission> inFlight_;
    std::deque<BYTE> queue_;
    BoundedLog<DriverCall> calls_{kDefaultCallCapacity};
};

}  // namespace lk
