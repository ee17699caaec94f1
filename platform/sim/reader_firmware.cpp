/*
 * Plays the module's end of a serial line in simulated time. Receive stamps each host character
 * with its arrival time and hands it to Hear, which collects a frame until FrameComplete or a
 * quiet gap sends it to JudgeFrame. There DecodeFrame checks it, AnswerFor picks the reply and
 * Answer queues it in inFlight_ with its timing. TakeAnswerBytes hands out what has arrived by a
 * given time, and NextEventUs tells when to ask again. Methods that touch the module's state take
 * mutex_, which is not recursive, so the private helpers expect it held and must not call the
 * public ones that lock.
 */
#include "platform/sim/reader_firmware.h"

#include <algorithm>
#include <utility>

namespace lk {

namespace {

// How long the firmware works on a frame before its answer starts.
constexpr std::uint64_t kCommandUs = 1500;
constexpr std::uint64_t kInventoryUs = 12000;

constexpr std::size_t kSmallestFrame = 8;
constexpr std::size_t kLengthByteEnd = 4;
constexpr BYTE kStartOfFrame = 0x01;
constexpr BYTE kSignalFigure = 0x5C;

// Pads with spaces so that the line is exactly length bytes with its CR LF. The text must fit in
// length - 2, or resize cuts it: 37 characters for 53 grow to 51, while 20 for 22 need no padding.
std::string Line(std::string text, std::size_t length) {
    text.resize(length - 2, ' ');
    return text + "\r\n";
}

std::string Hex(BYTE byte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[byte >> 4], kDigits[byte & 0x0F]};
}

// The firmware reads upper-case digits only.
std::optional<BYTE> HexDigit(char digit) {
    if (digit >= '0' && digit <= '9') {
        return static_cast<BYTE>(digit - '0');
    }
    if (digit >= 'A' && digit <= 'F') {
        return static_cast<BYTE>(digit - 'A' + 10);
    }
    return std::nullopt;
}

std::optional<BYTE> HexByte(char high, char low) {
    const std::optional<BYTE> highDigit = HexDigit(high);
    const std::optional<BYTE> lowDigit = HexDigit(low);
    if (!highDigit || !lowDigit) {
        return std::nullopt;
    }
    // The shift binds before the |, so '1' and '4' give 0x10 | 0x04 = 0x14.
    return static_cast<BYTE>(*highDigit << 4 | *lowDigit);
}

// The bytes of a well-formed frame, or nothing.
std::optional<std::vector<BYTE>> DecodeFrame(const std::string& text) {
    // Two characters make a byte, so an odd count cannot be a frame. The minimum also keeps the
    // fixed indexes below in range.
    if (text.size() % 2 != 0 || text.size() < 2 * kSmallestFrame) {
        return std::nullopt;
    }
    std::vector<BYTE> bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const std::optional<BYTE> byte = HexByte(text[i], text[i + 1]);
        if (!byte) {
            return std::nullopt;
        }
        bytes.push_back(*byte);
    }
    const std::size_t n = bytes.size();
    if (bytes[0] != kStartOfFrame || bytes[1] != n || bytes[2] != 0x00 || bytes[3] != 0x03 ||
        bytes[4] != 0x04 || bytes[n - 2] != 0x00 || bytes[n - 1] != 0x00) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

const std::string& ReaderFirmware::ProbeAnswer() {
    static const std::string answer = "TQ9 reader ready\r\n";
    return answer;
}

const std::string& ReaderFirmware::SetupAnswer() {
    static const std::string answer = Line("Register write request, protocol set.", 53);
    return answer;
}

const std::string& ReaderFirmware::ControlAnswer() {
    static const std::string answer = Line("Control register set", 22);
    return answer;
}

const std::string& ReaderFirmware::PostReadAnswer() {
    static const std::string answer = "OK\r\n";
    return answer;
}

const std::string& ReaderFirmware::ErrorAnswer() {
    static const std::string answer = "Frame error\r\n";
    return answer;
}

// An ID of E0 04 comes out as "[04E0,5C]". When no tag matches the protocol, the answer is just
// the heading line and the '>'.
std::string ReaderFirmware::InventoryAnswer(const std::vector<EmulatedTag>& tags, BYTE protocol) {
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

void ReaderFirmware::SetLineSpeed(DWORD baud) {
    const std::lock_guard lock(mutex_);
    lineBaud_ = baud;
}

DWORD ReaderFirmware::LineSpeed() const {
    const std::lock_guard lock(mutex_);
    return lineBaud_;
}

void ReaderFirmware::Receive(std::string_view bytes, std::uint64_t nowUs) {
    const std::lock_guard lock(mutex_);
    // Comes before the checks below, so that an old half frame whose gap has run out is judged
    // before new characters could join it.
    AdvanceTo(nowUs);
    if (!PresentLocked() || silent_ || lineBaud_ != kLinkBaud) {
        return;
    }
    // Calls close together queue behind each other. The characters are processed at once but carry
    // their later arrival times: 16 sent at time 0 on a free line arrive from 87 to 1392.
    const std::uint64_t startUs = std::max(nowUs_, hostLineFreeUs_);
    std::uint64_t arrivedUs = startUs;
    for (const char character : bytes) {
        arrivedUs += kLinkByteTimeUs;
        Hear(character, arrivedUs);
    }
    hostLineFreeUs_ = arrivedUs;
}

std::string ReaderFirmware::TakeAnswerBytes(std::uint64_t nowUs) {
    const std::lock_guard lock(mutex_);
    AdvanceTo(nowUs);
    std::string arrived;
    while (!inFlight_.empty()) {
        Transmission& next = inFlight_.front();
        std::size_t count = 0;
        // Only whole byte times count as arrived: 200 us at 87 us a byte give 2 bytes. A byte time
        // of 0 delivers everything at firstUs and must stay clear of the division.
        if (nowUs_ >= next.firstUs) {
            const std::uint64_t elapsed = nowUs_ - next.firstUs;
            count = next.byteUs == 0 ? next.bytes.size()
                                     : static_cast<std::size_t>(std::min<std::uint64_t>(
                                           elapsed / next.byteUs, next.bytes.size()));
        }
        if (count > next.delivered) {
            arrived.append(next.bytes, next.delivered, count - next.delivered);
            next.delivered = count;
        }
        // The next answer starts only after this one's last byte, so nothing behind an unfinished
        // one can have arrived.
        if (next.delivered < next.bytes.size()) {
            break;
        }
        inFlight_.pop_front();
    }
    return arrived;
}

std::optional<std::uint64_t> ReaderFirmware::NextEventUs() const {
    const std::lock_guard lock(mutex_);
    std::optional<std::uint64_t> next;
    if (!frame_.empty()) {
        next = frameLastUs_ + kFrameGapUs;
    }
    if (!inFlight_.empty()) {
        const Transmission& first = inFlight_.front();
        // Must agree with the count in TakeAnswerBytes, or a host that sleeps until this time
        // would wake to nothing.
        const std::uint64_t byteDueUs = first.firstUs + (first.delivered + 1) * first.byteUs;
        next = next ? std::min(*next, byteDueUs) : byteDueUs;
    }
    return next;
}

void ReaderFirmware::ResetLine() {
    const std::lock_guard lock(mutex_);
    DropLine();
}

bool ReaderFirmware::BeginHostCall() {
    const std::lock_guard lock(mutex_);
    ++hostCalls_;
    // After 5 calls, UnplugAtCall(2) stores 7; call 7 counts the removal and drops the line. The
    // test of unplugged_ keeps later calls from counting it again.
    if (unplugAtCall_ != 0 && hostCalls_ >= unplugAtCall_ && !unplugged_) {
        unplugged_ = true;
        ++removals_;
        DropLine();
    }
    return !unplugged_;
}

bool ReaderFirmware::IsPresent() const {
    const std::lock_guard lock(mutex_);
    return PresentLocked();
}

bool ReaderFirmware::IsAttached() const {
    const std::lock_guard lock(mutex_);
    return attached_;
}

std::uint64_t ReaderFirmware::Removals() const {
    const std::lock_guard lock(mutex_);
    return removals_;
}

void ReaderFirmware::SetAttached(bool attached) {
    const std::lock_guard lock(mutex_);
    if (attached) {
        unplugged_ = false;
        // Cancels a fault that is still to come as well as one that has struck.
        unplugAtCall_ = 0;
    } else if (PresentLocked()) {
        // Reached only if the module was present, so detaching one that the fault already pulled
        // out is not a second removal.
        ++removals_;
        DropLine();
    }
    attached_ = attached;
}

void ReaderFirmware::SetSilent(bool silent) {
    const std::lock_guard lock(mutex_);
    silent_ = silent;
}

void ReaderFirmware::OverrideAnswer(BYTE command, std::string answer) {
    const std::lock_guard lock(mutex_);
    overrides_[command] = std::move(answer);
}

void ReaderFirmware::RestoreAnswers() {
    const std::lock_guard lock(mutex_);
    overrides_.clear();
}

void ReaderFirmware::SetByteTimeUs(std::uint64_t microseconds) {
    const std::lock_guard lock(mutex_);
    byteUs_ = microseconds;
}

void ReaderFirmware::SetTags(std::vector<EmulatedTag> tags) {
    const std::lock_guard lock(mutex_);
    tags_ = std::move(tags);
}

void ReaderFirmware::UnplugAtCall(std::size_t n) {
    const std::lock_guard lock(mutex_);
    unplugAtCall_ = hostCalls_ + n;
}

BYTE ReaderFirmware::SelectedProtocol() const {
    const std::lock_guard lock(mutex_);
    return protocol_;
}

void ReaderFirmware::AdvanceTo(std::uint64_t nowUs) {
    nowUs_ = std::max(nowUs_, nowUs);
    if (!frame_.empty() && nowUs_ >= frameLastUs_ + kFrameGapUs) {
        // Judged as of the moment the gap ran out, not nowUs_, so the answer's timing does not
        // depend on how late the host calls.
        JudgeFrame(frameLastUs_ + kFrameGapUs);
    }
}

void ReaderFirmware::Hear(char character, std::uint64_t arrivedUs) {
    // AdvanceTo saw only the time at which sending began, and the character's own travel can cross
    // the gap. With the last one heard at 1000, a send at 20950 arrives at 21037, past the limit
    // of 21000.
    if (!frame_.empty() && arrivedUs >= frameLastUs_ + kFrameGapUs) {
        JudgeFrame(frameLastUs_ + kFrameGapUs);
    }
    frame_ += character;
    frameLastUs_ = arrivedUs;
    if (FrameComplete()) {
        JudgeFrame(arrivedUs);
    }
}

bool ReaderFirmware::FrameComplete() const {
    if (frame_.size() < kLengthByteEnd) {
        return false;
    }
    const std::optional<BYTE> length = HexByte(frame_[2], frame_[3]);
    // The length counts bytes and frame_ holds two characters for each, so 08 completes at 16. A
    // length of 00 completes at the length byte itself and is then judged malformed.
    return length &&
           frame_.size() >= std::max<std::size_t>(kLengthByteEnd, std::size_t{2} * *length);
}

void ReaderFirmware::JudgeFrame(std::uint64_t atUs) {
    const std::optional<std::vector<BYTE>> frame = DecodeFrame(frame_);
    // Cleared on either outcome, so the next character starts a new frame.
    frame_.clear();
    if (!frame) {
        Answer(ErrorAnswer(), atUs + kCommandUs);
        return;
    }
    const BYTE command = (*frame)[5];
    // What lies between the command and the two trailer bytes; an eight-byte frame has no
    // parameters. DecodeFrame's minimum size keeps this range valid.
    const std::vector<BYTE> parameters(frame->begin() + 6, frame->end() - 2);
    const bool inventory = command == kInventory15693Command || command == kInventorySecondCommand;
    // Called even if an override replaces the text, because a setup frame must still change
    // protocol_.
    std::string answer = AnswerFor(command, parameters);
    if (const auto found = overrides_.find(command); found != overrides_.end()) {
        answer = found->second;
    }
    Answer(answer, atUs + (inventory ? kInventoryUs : kCommandUs));
}

void ReaderFirmware::Answer(const std::string& bytes, std::uint64_t readyUs) {
    // An override with an empty answer ends here: the module stays mute and the line stays free.
    if (bytes.empty()) {
        return;
    }
    // Answers never overlap. A probe of 16 characters sent at 0 is ready at 1392 + 1500 = 2892,
    // and its 18 bytes hold the line until 4458 at link speed. Each answer keeps the byte time it
    // was queued with.
    const std::uint64_t firstUs = std::max(readyUs, moduleLineFreeUs_);
    moduleLineFreeUs_ = firstUs + bytes.size() * byteUs_;
    inFlight_.push_back({bytes, firstUs, byteUs_, 0});
}

std::string ReaderFirmware::AnswerFor(BYTE command, const std::vector<BYTE>& parameters) {
    switch (command) {
        case kProbeCommand:
            return ProbeAnswer();
        case kSetupCommand:
            if (parameters.empty()) {
                return ErrorAnswer();
            }
            // The byte just before the trailer selects the protocol, whatever parameters precede
            // it.
            protocol_ = parameters.back();
            return SetupAnswer();
        case kF0Command:
        case kF1Command:
            return ControlAnswer();
        case kInventory15693Command:
        case kInventorySecondCommand:
            // The last setup frame decides which tags are listed, not which of the two inventory
            // commands came.
            return InventoryAnswer(tags_, protocol_);
        case kPostReadCommand:
            return PostReadAnswer();
        default:
            return ErrorAnswer();
    }
}

// Frees both directions at once. The clock, line speed and selected protocol survive, since only
// what is on the line is lost.
void ReaderFirmware::DropLine() {
    frame_.clear();
    inFlight_.clear();
    hostLineFreeUs_ = 0;
    moduleLineFreeUs_ = 0;
}

}  // namespace lk
