#include "platform/sim/emulated_reader.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

namespace lk {

namespace {

constexpr DWORD kLinkBaud = 115200;
// The driver's rate after an open, before anyone sets one.
constexpr DWORD kPowerOnBaud = 9600;

// How long the firmware works on a frame before its answer starts.
constexpr std::uint64_t kCommandUs = 1500;
constexpr std::uint64_t kInventoryUs = 12000;

constexpr std::size_t kSmallestFrame = 8;
constexpr BYTE kStartOfFrame = 0x01;
constexpr BYTE kSignalFigure = 0x5C;

std::string Line(std::string text, std::size_t length) {
    text.resize(length - 2, ' ');
    return text + "\r\n";
}

std::string Hex(BYTE byte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[byte >> 4], kDigits[byte & 0x0F]};
}

std::optional<BYTE> HexDigit(char digit) {
    if (digit >= '0' && digit <= '9') {
        return static_cast<BYTE>(digit - '0');
    }
    if (digit >= 'A' && digit <= 'F') {
        return static_cast<BYTE>(digit - 'A' + 10);
    }
    return std::nullopt;
}

// The bytes of a well-formed frame, or nothing. The firmware takes upper-case digits only and
// treats each write as one whole frame.
std::optional<std::vector<BYTE>> DecodeFrame(const std::string& text) {
    if (text.size() % 2 != 0 || text.size() < 2 * kSmallestFrame) {
        return std::nullopt;
    }
    std::vector<BYTE> bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const std::optional<BYTE> high = HexDigit(text[i]);
        const std::optional<BYTE> low = HexDigit(text[i + 1]);
        if (!high || !low) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<BYTE>(*high << 4 | *low));
    }
    const std::size_t n = bytes.size();
    if (bytes[0] != kStartOfFrame || bytes[1] != n || bytes[2] != 0x00 || bytes[3] != 0x03 ||
        bytes[4] != 0x04 || bytes[n - 2] != 0x00 || bytes[n - 1] != 0x00) {
        return std::nullopt;
    }
    return bytes;
}

DriverCall NewCall(DriverOp op, DWORD first = 0, DWORD second = 0) {
    DriverCall call;
    call.op = op;
    call.first = first;
    call.second = second;
    return call;
}

}  // namespace

const std::string& EmulatedReader::ProbeAnswer() {
    static const std::string answer = "TQ9 reader ready\r\n";
    return answer;
}

const std::string& EmulatedReader::SetupAnswer() {
    static const std::string answer = Line("Register write request, protocol set.", 53);
    return answer;
}

const std::string& EmulatedReader::ControlAnswer() {
    static const std::string answer = Line("Control register set", 22);
    return answer;
}

const std::string& EmulatedReader::PostReadAnswer() {
    static const std::string answer = "OK\r\n";
    return answer;
}

const std::string& EmulatedReader::ErrorAnswer() {
    static const std::string answer = "Frame error\r\n";
    return answer;
}

std::string EmulatedReader::InventoryAnswer(const std::vector<EmulatedTag>& tags, BYTE protocol) {
    std::string answer = "Inventory request.\r\n";
    for (const EmulatedTag& tag : tags) {
        if (tag.protocol != protocol) {
            continue;
        }
        answer += '[';
        for (auto byte = tag.id.rbegin(); byte != tag.id.rend(); ++byte) {
            answer += Hex(*byte);
        }
        answer += ',' + Hex(kSignalFigure) + "]\r\n";
    }
    return answer + '>';
}

EmulatedReader::EmulatedReader(IClock& clock) : clock_(clock) {}

FT_STATUS EmulatedReader::CountDevices(DWORD* count, void* /*unused*/, DWORD flags) {
    const std::lock_guard lock(mutex_);
    DriverCall call = NewCall(DriverOp::CountDevices, flags);
    DWORD devices = 0;
    if (!BeginCall(call) || countFails_) {
        call.status = FT_IO_ERROR;
    } else {
        devices = attached_ ? 1 : 0;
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
    if (!BeginCall(call) || !attached_ || flags != FT_OPEN_BY_DESCRIPTION ||
        call.bytes != kDescription || handle == nullptr) {
        call.status = FT_DEVICE_NOT_FOUND;
    } else if (openFails_ || openHandle_ != nullptr) {
        call.status = FT_DEVICE_NOT_OPENED;
    } else {
        openHandle_ = &handleTokens_[opens_++ % handleTokens_.size()];
        baud_ = kPowerOnBaud;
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
    if (call.status == FT_OK && (mask & FT_PURGE_RX) != 0) {
        DeliverArrived();
        queue_.clear();
    }
    calls_.push_back(call);
    return call.status;
}

FT_STATUS EmulatedReader::SetTimeouts(FT_HANDLE handle, DWORD readMs, DWORD writeMs) {
    return RecordHandleCall(DriverOp::SetTimeouts, handle, readMs, writeMs);
}

FT_STATUS EmulatedReader::SetBaudRate(FT_HANDLE handle, DWORD baud) {
    const std::lock_guard lock(mutex_);
    DriverCall call = NewCall(DriverOp::SetBaudRate, baud);
    call.status = HandleStatus(call, handle);
    if (call.status == FT_OK) {
        baud_ = baud;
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
    if (bytes != nullptr) {
        call.bytes.assign(static_cast<const char*>(bytes), count);
    }
    call.status = HandleStatus(call, handle);
    if (call.status == FT_OK) {
        call.second = static_cast<DWORD>(call.bytes.size());
        // At another rate the module hears only noise, and noise gets no answer.
        if (!silent_ && baud_ == kLinkBaud) {
            TakeFrame(call.bytes);
        }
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
    if (call.status == FT_OK && buffer != nullptr) {
        DeliverArrived();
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
    const bool present = BeginCall(call) && attached_;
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

void EmulatedReader::SetAttached(bool attached) {
    const std::lock_guard lock(mutex_);
    attached_ = attached;
    if (attached) {
        unplugged_ = false;
        unplugAtCall_ = 0;
    } else {
        DropLink();
    }
}

void EmulatedReader::SetCountFails(bool fails) {
    const std::lock_guard lock(mutex_);
    countFails_ = fails;
}

void EmulatedReader::SetOpenFails(bool fails) {
    const std::lock_guard lock(mutex_);
    openFails_ = fails;
}

void EmulatedReader::SetSilent(bool silent) {
    const std::lock_guard lock(mutex_);
    silent_ = silent;
}

void EmulatedReader::OverrideAnswer(BYTE command, std::string answer) {
    const std::lock_guard lock(mutex_);
    overrides_[command] = std::move(answer);
}

void EmulatedReader::RestoreAnswers() {
    const std::lock_guard lock(mutex_);
    overrides_.clear();
}

void EmulatedReader::SetByteTimeUs(std::uint64_t microseconds) {
    const std::lock_guard lock(mutex_);
    byteUs_ = microseconds;
}

void EmulatedReader::SetTags(std::vector<EmulatedTag> tags) {
    const std::lock_guard lock(mutex_);
    tags_ = std::move(tags);
}

void EmulatedReader::UnplugAtCall(std::size_t n) {
    const std::lock_guard lock(mutex_);
    unplugAtCall_ = callsMade_ + n;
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

BYTE EmulatedReader::SelectedProtocol() const {
    const std::lock_guard lock(mutex_);
    return protocol_;
}

std::uint64_t EmulatedReader::NowUs() const {
    return clock_.NowMs() * 1000;
}

bool EmulatedReader::BeginCall(DriverCall& call) {
    ++callsMade_;
    call.atMs = clock_.NowMs();
    if (unplugAtCall_ != 0 && callsMade_ >= unplugAtCall_ && !unplugged_) {
        unplugged_ = true;
        DropLink();
    }
    return !unplugged_;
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
    if (!BeginCall(call) || !attached_) {
        return FT_IO_ERROR;
    }
    return IsCurrent(handle) ? FT_OK : FT_INVALID_HANDLE;
}

bool EmulatedReader::IsCurrent(FT_HANDLE handle) const {
    return openHandle_ != nullptr && handle == openHandle_;
}

void EmulatedReader::DeliverArrived() {
    const std::uint64_t now = NowUs();
    while (!inFlight_.empty()) {
        Transmission& next = inFlight_.front();
        std::size_t arrived = 0;
        if (now >= next.firstUs) {
            const std::uint64_t elapsed = now - next.firstUs;
            arrived = next.byteUs == 0 ? next.bytes.size()
                                       : static_cast<std::size_t>(std::min<std::uint64_t>(
                                             elapsed / next.byteUs, next.bytes.size()));
        }
        queue_.insert(queue_.end(),
                      next.bytes.begin() + static_cast<std::ptrdiff_t>(next.delivered),
                      next.bytes.begin() + static_cast<std::ptrdiff_t>(arrived));
        next.delivered = std::max(next.delivered, arrived);
        if (next.delivered < next.bytes.size()) {
            return;
        }
        inFlight_.pop_front();
    }
}

void EmulatedReader::DropLink() {
    queue_.clear();
    inFlight_.clear();
    lineFreeUs_ = 0;
}

void EmulatedReader::TakeFrame(const std::string& text) {
    const std::uint64_t receivedUs = NowUs() + text.size() * kLinkByteTimeUs;
    const std::optional<std::vector<BYTE>> frame = DecodeFrame(text);
    if (!frame) {
        Answer(ErrorAnswer(), receivedUs + kCommandUs);
        return;
    }
    const BYTE command = (*frame)[5];
    const std::vector<BYTE> parameters(frame->begin() + 6, frame->end() - 2);
    const bool inventory = command == kInventory15693Command || command == kInventorySecondCommand;
    std::string answer = AnswerFor(command, parameters);
    if (const auto found = overrides_.find(command); found != overrides_.end()) {
        answer = found->second;
    }
    Answer(answer, receivedUs + (inventory ? kInventoryUs : kCommandUs));
}

void EmulatedReader::Answer(const std::string& bytes, std::uint64_t readyUs) {
    if (bytes.empty()) {
        return;
    }
    const std::uint64_t firstUs = std::max(readyUs, lineFreeUs_);
    lineFreeUs_ = firstUs + bytes.size() * byteUs_;
    inFlight_.push_back({bytes, firstUs, byteUs_, 0});
}

std::string EmulatedReader::AnswerFor(BYTE command, const std::vector<BYTE>& parameters) {
    switch (command) {
        case kProbeCommand:
            return ProbeAnswer();
        case kSetupCommand:
            if (parameters.empty()) {
                return ErrorAnswer();
            }
            protocol_ = parameters.back();
            return SetupAnswer();
        case kF0Command:
        case kF1Command:
            return ControlAnswer();
        case kInventory15693Command:
        case kInventorySecondCommand:
            return InventoryAnswer(tags_, protocol_);
        case kPostReadCommand:
            return PostReadAnswer();
        default:
            return ErrorAnswer();
    }
}

}  // namespace lk
