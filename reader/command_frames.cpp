#include "reader/command_frames.h"

#include "platform/clock.h"
#include "reader/link_io.h"
#include "reader/link_receive.h"

namespace {

constexpr lk::DWORD kPostReadAnswerWaitMs = 100;

}  // namespace

std::vector<lk::BYTE> BuildFrame(const FrameFields& fields) {
    const std::size_t length =
        1 + 1 + kFrameHeader.size() + 1 + fields.parameterCount + kFrameTrailer.size();
    std::vector<lk::BYTE> frame;
    frame.reserve(length);
    frame.push_back(kFrameStart);
    frame.push_back(static_cast<lk::BYTE>(length));
    frame.insert(frame.end(), kFrameHeader.begin(), kFrameHeader.end());
    frame.push_back(fields.command);
    frame.insert(frame.end(), fields.parameters.begin(),
                 fields.parameters.begin() + static_cast<std::ptrdiff_t>(fields.parameterCount));
    frame.insert(frame.end(), kFrameTrailer.begin(), kFrameTrailer.end());
    return frame;
}

std::string EncodeHex(const std::vector<lk::BYTE>& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const lk::BYTE byte : bytes) {
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0x0F]);
    }
    return text;
}

std::string FrameText(const FrameFields& fields) {
    return EncodeHex(BuildFrame(fields));
}

void WriteFrame(const FrameFields& fields) {
    WriteText(FrameText(fields));
}

void SendSetupPass1() {
    WriteFrame(kSetupPass1Frame);
    ReceiveCount(kSetupAnswerLength, kSetupPass1Tries);
}

void SendSetupPass2() {
    WriteFrame(kSetupPass2Frame);
    ReceiveCount(kSetupAnswerLength, kSetupPass2Tries);
}

void SendF0Frame() {
    WriteFrame(kF0Frame);
    ReceiveCount(kControlAnswerLength, kControlTries);
}

void SendF1Frame() {
    WriteFrame(kF1Frame);
    ReceiveCount(kControlAnswerLength, kControlTries);
}

void SendPostReadCommand() {
    WriteFrame(kPostReadFrame);
    lk::Sleep(kPostReadAnswerWaitMs);
    DiscardBytes(WaitingBytes());
}
