/*
 * Plays the driver in process. Each driver call takes the mutex, builds a record, passes
 * BeginCall, acts on the firmware or the queue, and is logged with its status whether it succeeded
 * or not. Written bytes go straight to the firmware, while answer bytes enter the queue only when
 * a purge, status or read call fetches them, so the clock decides what a caller sees.
 * RecordHandleCall locks the mutex itself; the other private helpers that touch shared state rely
 * on their caller holding it.
 */
#include "platform/sim/emulated_reader.h"

#include <algorithm>
#include <cstring>

namespace lk {

namespace {

// The driver's rate after an open, before anyone sets one.
constexpr DWORD kPowerOnBaud = 9600;

DriverCall NewCall(DriverOp op, DWORD first = 0, DWORD second = 0) {
    DriverCall call;
    call.op = op;
    call.first = first;
    call.second = second;
    return call;
}

}  // namespace

EmulatedReader::EmulatedReader(IClock& clock) : clock_(clock) {}

FT_STATUS EmulatedReader::CountDevices(DWORD* count, void* /*unused*/, DWORD flags) {
    const std::lock_guard lock(mutex_);
    DriverCall call = NewCall(DriverOp::CountDevices, flags);
    DWORD devices = 0;
    // BeginCall stands first so that a call made to fail is still stamped and seen by the
    // firmware. A module that is merely not attached is no error here: the count is 0 with FT_OK.
    if (!BeginCall(call) || countFails_) {
        call.status = FT_IO_ERROR;
    } else {
        devices = firmware_.IsAttached() ? 1 : 0;
    }
    if (count != nullptr) {
        *count = devices;
    }
    call.second = devices;
    calls_.push_back(call);
    return call.status;
}

FT_STATUS EmulatedReader::OpenByDescription(const char* description, DWORD flags,
                                            FT_HANDLE* handle) {
    const std::lock_guard lock(mutex_);
    DriverCall call = NewCall(DriverOp::OpenByDescription, flags);
    if (description != nullptr) {
        call.bytes = description;
    }
    // A wrong description or flag is reported as not found even while a handle is open; only an
    // otherwise valid request gets as far as the not-opened answer. On either failure the caller's
    // handle is left untouched.
    if (!BeginCall(call) || !firmware_.IsAttached() || flags != FT_OPEN_BY_DESCRIPTION ||
        call.bytes != ReaderFirmware::kDescription || handle == nullptr) {
        call.status = FT_DEVICE_NOT_FOUND;
    } else if (openFails_ || openHandle_ != nullptr) {
        call.status = FT_DEVICE_NOT_OPENED;
    } else {
        // Only the address of a token matters, not its content. Failed opens use up none, and with
        // 64 tokens the 65th successful open hands out the first address again.
        openHandle_ = &handleTokens_[opens_++ % handleTokens_.size()];
        // The rate set in an earlier session does not carry over, and neither do bytes left from
        // it.
        firmware_.SetLineSpeed(kPowerOnBaud);
        DropLink();
        *handle = openHandle_;
    }
    calls_.push_back(call);
    return call.status;
}

FT_STATUS EmulatedReader::Purge(FT_HANDLE handle, DWORD mask) {
    const std::lock_guard lock(mutex_);
    DriverCall call = NewCall(DriverOp::Purge, mask);
    call.status = HandleStatus(call, handle);
    // Arrived bytes are fetched before the queue is cleared; otherwise those still held by the
    // firmware would show up after the purge. Without the receive bit the call is only recorded.
    if (call.status == FT_OK && (mask & FT_PURGE_RX) != 0) {
        DeliverArrived();
        queue_.clear();
    }
    calls_.push_back(call);
    return call.status;
}

FT_STATUS EmulatedReader::SetTimeouts(FT_HANDLE handle, DWORD readMs, DWORD writeMs) {
    // The times are recorded but have no effect, as Read returns at once whatever they are.
    return RecordHandleCall(DriverOp::SetTimeouts, handle, readMs, writeMs);
}

FT_STATUS EmulatedReader::SetBaudRate(FT_HANDLE handle, DWORD baud) {
    const std::lock_guard lock(mutex_);
    DriverCall call = NewCall(DriverOp::SetBaudRate, baud);
    call.status = HandleStatus(call, handle);
    // A refused call leaves the line speed as it was, though the record still shows the requested
    // rate.
    if (call.status == FT_OK) {
        firmware_.SetLineSpeed(baud);
    }
    calls_.push_back(call);
    return call.status;
}

FT_STATUS EmulatedReader::SetDtr(FT_HANDLE handle) {
    return RecordHandleCall(DriverOp::SetDtr, handle);
}

FT_STATUS EmulatedReader::ClearDtr(FT_HANDLE handle) {
    return RecordHandleCall(DriverOp::ClearDtr, handle);
}

FT_STATUS EmulatedReader::Write(FT_HANDLE handle, const void* bytes, DWORD count, DWORD* written) {
    const std::lock_guard lock(mutex_);
    DriverCall call = NewCall(DriverOp::Write, count);
    // The bytes are copied before the handle is checked, so the record of a failed write shows
    // what was attempted, with 0 as the count written. A null pointer leaves them empty and counts
    // as 0 bytes written.
    if (bytes != nullptr) {
        call.bytes.assign(static_cast<const char*>(bytes), count);
    }
    call.status = HandleStatus(call, handle);
    if (call.status == FT_OK) {
        call.second = static_cast<DWORD>(call.bytes.size());
        firmware_.Receive(call.bytes, NowUs());
    }
    if (written != nullptr) {
        *written = call.second;
    }
    calls_.push_back(call);
    return call.status;
}

FT_STATUS EmulatedReader::GetQueueStatus(FT_HANDLE handle, DWORD* waiting) {
    const std::lock_guard lock(mutex_);
    DriverCall call = NewCall(DriverOp::GetQueueStatus);
    call.status = HandleStatus(call, handle);
    // On failure the count stays 0, and that is also what the caller receives.
    if (call.status == FT_OK) {
        DeliverArrived();
        call.first = static_cast<DWORD>(queue_.size());
    }
    if (waiting != nullptr) {
        *waiting = call.first;
    }
    calls_.push_back(call);
    return call.status;
}

FT_STATUS EmulatedReader::Read(FT_HANDLE handle, void* buffer, DWORD count, DWORD* read) {
    const std::lock_guard lock(mutex_);
    DriverCall call = NewCall(DriverOp::Read, count);
    call.status = HandleStatus(call, handle);
    // A null buffer takes nothing from the queue and still returns FT_OK with 0 bytes read.
    if (call.status == FT_OK && buffer != nullptr) {
        DeliverArrived();
        // A short read is a success: asked for 19 with 5 queued, it delivers 5, removes them and
        // returns FT_OK.
        const std::size_t taken = std::min<std::size_t>(count, queue_.size());
        call.bytes.assign(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(taken));
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(taken));
        std::memcpy(buffer, call.bytes.data(), taken);
        call.second = static_cast<DWORD>(taken);
    }
    if (read != nullptr) {
        *read = call.second;
    }
    calls_.push_back(call);
    return call.status;
}

FT_STATUS EmulatedReader::Close(FT_HANDLE handle) {
    const std::lock_guard lock(mutex_);
    DriverCall call = NewCall(DriverOp::Close);
    // Evaluated before the handle check so that every close is stamped. A wrong handle gives
    // FT_INVALID_HANDLE here even when the module has gone, unlike the calls that go through
    // HandleStatus.
    const bool present = BeginCall(call) && firmware_.IsAttached();
    if (!IsCurrent(handle)) {
        call.status = FT_INVALID_HANDLE;
    } else {
        // The driver frees its handle even when the device has gone.
        openHandle_ = nullptr;
        DropLink();
        call.status = present ? FT_OK : FT_IO_ERROR;
    }
    calls_.push_back(call);
    return call.status;
}

void EmulatedReader::SetCountFails(bool fails) {
    const std::lock_guard lock(mutex_);
    countFails_ = fails;
}

void EmulatedReader::SetOpenFails(bool fails) {
    const std::lock_guard lock(mutex_);
    openFails_ = fails;
}

std::vector<DriverCall> EmulatedReader::Calls() const {
    const std::lock_guard lock(mutex_);
    return calls_.All();
}

void EmulatedReader::ClearCalls() {
    const std::lock_guard lock(mutex_);
    calls_.clear();
}

void EmulatedReader::SetCallCapacity(std::size_t calls) {
    const std::lock_guard lock(mutex_);
    calls_.SetCapacity(calls);
}

bool EmulatedReader::IsOpen() const {
    const std::lock_guard lock(mutex_);
    return openHandle_ != nullptr;
}

std::uint64_t EmulatedReader::NowUs() const {
    // The clock counts milliseconds, so the firmware sees time advance in steps of 1000.
    return clock_.NowMs() * 1000;
}

bool EmulatedReader::BeginCall(DriverCall& call) {
    call.atMs = clock_.NowMs();
    const bool present = firmware_.BeginHostCall();
    // Read after BeginHostCall, since that call may itself be the one that unplugs the module.
    // Comparing counts rather than presence clears the queue even if the module is back by now.
    // The open handle is not touched.
    if (const std::uint64_t removals = firmware_.Removals(); removals != removalsSeen_) {
        removalsSeen_ = removals;
        queue_.clear();
    }
    return present;
}

FT_STATUS EmulatedReader::RecordHandleCall(DriverOp op, FT_HANDLE handle, DWORD first,
                                           DWORD second) {
    const std::lock_guard lock(mutex_);
    DriverCall call = NewCall(op, first, second);
    call.status = HandleStatus(call, handle);
    calls_.push_back(call);
    return call.status;
}

FT_STATUS EmulatedReader::HandleStatus(DriverCall& call, FT_HANDLE handle) {
    // The module is checked before the handle, so once it has gone even a stale handle gets
    // FT_IO_ERROR.
    if (!BeginCall(call) || !firmware_.IsAttached()) {
        return FT_IO_ERROR;
    }
    return IsCurrent(handle) ? FT_OK : FT_INVALID_HANDLE;
}

bool EmulatedReader::IsCurrent(FT_HANDLE handle) const {
    // Without the null check, a null handle would match while nothing is open.
    return openHandle_ != nullptr && handle == openHandle_;
}

void EmulatedReader::DeliverArrived() {
    const std::string arrived = firmware_.TakeAnswerBytes(NowUs());
    queue_.insert(queue_.end(), arrived.begin(), arrived.end());
}

void EmulatedReader::DropLink() {
    // Unread bytes can sit in the firmware or in the queue, so both are emptied.
    firmware_.ResetLine();
    queue_.clear();
}

}  // namespace lk
