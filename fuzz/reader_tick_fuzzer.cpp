// One whole reader tick (connect, inventory, post-read command, close) against a module whose
// answers, their pacing and the driver's statuses all come from the input. Properties: no read
// asks for more than the queue status last reported, nor writes past what the caller gave (the
// driver fills the whole buffer it is given, so the address sanitizer sees any overrun), every
// handle opened is closed, and a captured ID is made only of bytes the module delivered, all of
// them printable.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_platform.h"
#include "platform/reader_driver.h"
#include "platform/sim/recording_status_display.h"
#include "platform/sim/virtual_clock.h"
#include "reader/command_frames.h"
#include "reader/link_io.h"
#include "reader/reader_connection.h"
#include "reader/tag_inventory.h"

namespace {

// Answers each write with the next piece of the input, arriving a few bytes every few
// milliseconds as the input says. Pieces of more than one byte keep a long answer from taking
// thousands of polls, which would only repeat the same paths.
class ScriptedModule final : public lk::IReaderDriver {
public:
    ScriptedModule(fuzz::FuzzInput& input, lk::IClock& clock) : input_(input), clock_(clock) {}

    lk::FT_STATUS CountDevices(lk::DWORD* count, void*, lk::DWORD) override {
        *count = input_.Byte() % 3;
        return input_.Byte() == 0xFF ? lk::FT_IO_ERROR : lk::FT_OK;
    }
    lk::FT_STATUS OpenByDescription(const char* description, lk::DWORD,
                                    lk::FT_HANDLE* handle) override {
        FUZZ_CHECK(std::strcmp(description, kReaderDescription) == 0);
        if (input_.Byte() == 0xFF) {
            return lk::FT_DEVICE_NOT_OPENED;
        }
        FUZZ_CHECK(!open_);
        open_ = true;
        *handle = &token_;
        return lk::FT_OK;
    }
    lk::FT_STATUS Purge(lk::FT_HANDLE handle, lk::DWORD) override { return Status(handle); }
    lk::FT_STATUS SetTimeouts(lk::FT_HANDLE handle, lk::DWORD, lk::DWORD) override {
        return Status(handle);
    }
    lk::FT_STATUS SetBaudRate(lk::FT_HANDLE handle, lk::DWORD) override { return Status(handle); }
    lk::FT_STATUS SetDtr(lk::FT_HANDLE handle) override { return Status(handle); }
    lk::FT_STATUS ClearDtr(lk::FT_HANDLE handle) override { return Status(handle); }
    lk::FT_STATUS Write(lk::FT_HANDLE handle, const void*, lk::DWORD count,
                        lk::DWORD* written) override {
        *written = count;
        // The next answer replaces whatever had not arrived of the last one.
        const std::uint8_t length = input_.Byte();
        pending_ = input_.Bytes(length == 0xFF ? 3200 : length);
        arrived_ = 0;
        sentAtMs_ = clock_.NowMs();
        const std::uint8_t pacing = input_.Byte();
        msPerPiece_ = pacing % 4U;
        bytesPerPiece_ = 1U + (pacing >> 2U);
        return Status(handle);
    }
    lk::FT_STATUS GetQueueStatus(lk::FT_HANDLE handle, lk::DWORD* waiting) override {
        Deliver();
        reported_ = static_cast<lk::DWORD>(Waiting());
        *waiting = reported_;
        return Status(handle);
    }
    lk::FT_STATUS Read(lk::FT_HANDLE handle, void* buffer, lk::DWORD count,
                       lk::DWORD* read) override {
        FUZZ_CHECK(count <= reported_);
        // Touches every byte the caller said it has room for.
        std::memset(buffer, 0xA5, count);
        const std::size_t taken = std::min<std::size_t>(count, Waiting());
        std::memcpy(buffer, queue_.data() + queueHead_, taken);
        for (std::size_t i = 0; i < taken; ++i) {
            delivered_[static_cast<unsigned char>(queue_[queueHead_ + i])] = true;
        }
        // The link reads a byte at a time; moving a head keeps that from copying the queue.
        queueHead_ += taken;
        if (queueHead_ == queue_.size()) {
            queue_.clear();
            queueHead_ = 0;
        }
        reported_ -= static_cast<lk::DWORD>(taken);
        *read = static_cast<lk::DWORD>(taken);
        return Status(handle);
    }
    lk::FT_STATUS Close(lk::FT_HANDLE handle) override {
        if (handle == &token_ && open_) {
            open_ = false;
            return lk::FT_OK;
        }
        return lk::FT_INVALID_HANDLE;
    }

    bool IsOpen() const { return open_; }
    bool WasDelivered(char byte) const { return delivered_[static_cast<unsigned char>(byte)]; }

private:
    std::size_t Waiting() const { return queue_.size() - queueHead_; }
    lk::FT_STATUS Status(lk::FT_HANDLE handle) const {
        return handle == &token_ && open_ ? lk::FT_OK : lk::FT_INVALID_HANDLE;
    }
    void Deliver() {
        const std::uint64_t elapsed = clock_.NowMs() - sentAtMs_;
        const std::size_t due =
            msPerPiece_ == 0
                ? pending_.size()
                : std::min<std::size_t>(pending_.size(), elapsed / msPerPiece_ * bytesPerPiece_);
        if (due > arrived_) {
            queue_.append(pending_, arrived_, due - arrived_);
            arrived_ = due;
        }
    }

    fuzz::FuzzInput& input_;
    lk::IClock& clock_;
    char token_ = 0;
    bool open_ = false;
    std::string pending_;
    std::size_t arrived_ = 0;
    std::uint64_t sentAtMs_ = 0;
    std::uint64_t msPerPiece_ = 0;
    std::uint64_t bytesPerPiece_ = 1;
    std::string queue_;
    std::size_t queueHead_ = 0;
    lk::DWORD reported_ = 0;
    std::array<bool, 256> delivered_{};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    lk::VirtualClock clock;
    ScriptedModule module(input, clock);
    lk::RecordingStatusDisplay display;
    lk::Platform parts = fuzz::SimPartsBeside();
    parts.clock = &clock;
    parts.readerDriver = &module;
    parts.statusDisplay = &display;
    const lk::ScopedPlatform platform(parts);
    g_strTagId.clear();

    if (ConnectReader() == CONNECT_OK) {
        FUZZ_CHECK(module.IsOpen());
        if (ReadTagId() == 1) {
            FUZZ_CHECK(!g_strTagId.empty());
            for (const char ch : g_strTagId) {
                FUZZ_CHECK(ch >= 0x20 && ch <= 0x7E);
                FUZZ_CHECK(module.WasDelivered(ch));
            }
            SendPostReadCommand();
        } else {
            FUZZ_CHECK(g_strTagId.empty());
        }
        CloseReader();
    }
    FUZZ_CHECK(!module.IsOpen());
    return 0;
}
