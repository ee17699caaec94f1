#include "app/emulator/ndef_tag.h"

#include <algorithm>
#include <array>

namespace lk {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kPageSize = 4;
constexpr std::size_t kPages = 135;
constexpr std::size_t kDataArea = 496;  // the CC's size byte 3E times 8
constexpr std::size_t kDataStart = 4 * kPageSize;
constexpr std::size_t kPagesPerRead = 4;

constexpr std::uint8_t kNdefTlv = 0x03;
constexpr std::uint8_t kTerminatorTlv = 0xFE;

// Type 4: the capability container's MLe and MLc, small enough that a message of a few dozen
// bytes takes more than one read; and the NDEF file's size.
constexpr std::uint16_t kMaxRead = 0x3B;
constexpr std::uint16_t kMaxWrite = 0x34;
constexpr std::size_t kMessageFileSize = 1024;
constexpr std::size_t kMaxMessageFileSize = 0x7FFF;
constexpr std::array<std::uint8_t, 7> kNdefApplication = {0xD2, 0x76, 0x00, 0x00, 0x85, 0x01, 0x01};

Bytes Status(std::uint8_t sw1, std::uint8_t sw2) {
    return {sw1, sw2};
}

Bytes WithStatus(Bytes data, std::uint8_t sw1, std::uint8_t sw2) {
    data.push_back(sw1);
    data.push_back(sw2);
    return data;
}

void PutBigEndian16(Bytes& to, std::size_t value) {
    to.push_back(static_cast<std::uint8_t>(value >> 8));
    to.push_back(static_cast<std::uint8_t>(value));
}

Bytes Type2Memory(const NdefContent& content, std::vector<std::uint8_t> uid) {
    uid.resize(7, 0x00);
    Bytes memory(kPages * kPageSize, 0x00);
    // Pages 0 to 2: UID0-2 and BCC0 (with the cascade tag 88), UID3-6, BCC1, an internal byte
    // and the static lock bytes (unlocked).
    const std::array<std::uint8_t, 12> head = {
        uid[0],
        uid[1],
        uid[2],
        static_cast<std::uint8_t>(0x88 ^ uid[0] ^ uid[1] ^ uid[2]),
        uid[3],
        uid[4],
        uid[5],
        uid[6],
        static_cast<std::uint8_t>(uid[3] ^ uid[4] ^ uid[5] ^ uid[6]),
        0x48,
        0x00,
        0x00};
    std::copy(head.begin(), head.end(), memory.begin());
    // Page 3, the capability container: NDEF magic number, mapping version 1.0, the data area's
    // size in 8-byte units, read and write access granted.
    const std::array<std::uint8_t, 4> capabilities = {0xE1, 0x10, kDataArea / 8, 0x00};
    std::copy(capabilities.begin(), capabilities.end(), memory.begin() + 3 * kPageSize);
    // After the user memory: the dynamic lock bytes and the configuration pages as delivered
    // (the password and its acknowledgement read as zeros).
    const std::array<std::uint8_t, 12> configuration = {0x00, 0x00, 0x00, 0xBD, 0x04, 0x00,
                                                        0x00, 0xFF, 0x00, 0x05, 0x00, 0x00};
    std::copy(configuration.begin(), configuration.end(), memory.begin() + 130 * kPageSize);

    const Bytes message = NdefMessage(content);
    // The length in one byte below FF, else FF and two bytes; a damaged one claims the whole
    // data area, more than is left after the TLV's own bytes.
    const std::size_t length =
        content.fault == NdefContent::Fault::kLength ? kDataArea : message.size();
    Bytes tlv = {kNdefTlv};
    if (length < 0xFF) {
        tlv.push_back(static_cast<std::uint8_t>(length));
    } else {
        tlv.push_back(0xFF);
        PutBigEndian16(tlv, length);
    }
    tlv.insert(tlv.end(), message.begin(), message.end());
    if (content.fault != NdefContent::Fault::kNoTerminator) {
        tlv.push_back(kTerminatorTlv);
    }
    std::copy(tlv.begin(),
              tlv.begin() + static_cast<std::ptrdiff_t>(std::min(tlv.size(), kDataArea)),
              memory.begin() + kDataStart);
    return memory;
}

}  // namespace

NdefTag::NdefTag(Type type, const NdefContent& content, const std::vector<std::uint8_t>& uid)
    : type_(type) {
    if (type == Type::kType2) {
        memory_ = Type2Memory(content, uid);
        return;
    }
    const Bytes message = NdefMessage(content);
    const std::size_t fileSize = std::max(kMessageFileSize, message.size() + 2);
    // The capability container: its length, mapping version 2.0, MLe, MLc, and the NDEF file
    // control TLV (file E104, its size, read access granted, no write access).
    capabilities_ = {0x00, 0x0F, 0x20};
    PutBigEndian16(capabilities_, kMaxRead);
    PutBigEndian16(capabilities_, kMaxWrite);
    capabilities_.insert(capabilities_.end(), {0x04, 0x06, 0xE1, 0x04});
    PutBigEndian16(capabilities_, fileSize);
    capabilities_.insert(capabilities_.end(), {0x00, 0xFF});
    // NLEN and the message; a damaged NLEN runs past the end of the file.
    PutBigEndian16(messageFile_,
                   content.fault == NdefContent::Fault::kLength ? fileSize - 1 : message.size());
    messageFile_.insert(messageFile_.end(), message.begin(), message.end());
    messageFile_.resize(fileSize, 0x00);
}

std::size_t NdefTag::Capacity(Type type) {
    // Type 2: the data area less the TLV's long head (03, FF and two length bytes) and the
    // terminator. Type 4: the largest file less NLEN.
    return type == Type::kType2 ? kDataArea - 5 : kMaxMessageFileSize - 2;
}

std::optional<std::vector<std::uint8_t>> NdefTag::Respond(
    const std::vector<std::uint8_t>& command) {
    if (command.size() < 4) {
        return std::nullopt;
    }
    if (type_ == Type::kType2) {
        return command[0] == 0xFF && command[1] == 0xB0 ? ReadPages(command) : std::nullopt;
    }
    if (command[0] != 0x00) {
        return std::nullopt;
    }
    if (command[1] == 0xA4) {
        return Select(command);
    }
    if (command[1] == 0xB0) {
        return ReadFile(command);
    }
    return Status(0x6D, 0x00);
}

std::optional<std::vector<std::uint8_t>> NdefTag::ReadPages(
    const std::vector<std::uint8_t>& command) const {
    if (command.size() != 5) {
        return Status(0x67, 0x00);
    }
    const std::size_t page = (static_cast<std::size_t>(command[2]) << 8) | command[3];
    if (page >= kPages) {
        return Status(0x6B, 0x00);
    }
    // Le 00 asks for what the tag gives: four pages.
    const std::size_t wanted = command[4] == 0 ? kPagesPerRead * kPageSize : command[4];
    if (wanted > kPagesPerRead * kPageSize) {
        return Status(0x6C, kPagesPerRead * kPageSize);
    }
    const std::size_t start = page * kPageSize;
    const std::size_t end = std::min(start + wanted, memory_.size());
    Bytes data(memory_.begin() + static_cast<std::ptrdiff_t>(start),
               memory_.begin() + static_cast<std::ptrdiff_t>(end));
    // The last pages give less than asked, with the warning that the data ended.
    return end - start < wanted ? WithStatus(data, 0x62, 0x82) : WithStatus(data, 0x90, 0x00);
}

std::vector<std::uint8_t> NdefTag::Select(const std::vector<std::uint8_t>& command) {
    if (command.size() < 5 || command.size() < 5u + command[4]) {
        return Status(0x67, 0x00);
    }
    const Bytes data(command.begin() + 5, command.begin() + 5 + command[4]);
    if (command[2] == 0x04 && command[3] == 0x00) {
        // By name: the NDEF application, or no application of this tag.
        if (!std::equal(data.begin(), data.end(), kNdefApplication.begin(),
                        kNdefApplication.end())) {
            return Status(0x6A, 0x82);
        }
        applicationSelected_ = true;
        selected_ = File::kNone;
        return Status(0x90, 0x00);
    }
    if (command[2] == 0x00 && (command[3] == 0x0C || command[3] == 0x00)) {
        // By file identifier, within the selected application.
        if (!applicationSelected_ || data.size() != 2) {
            return Status(0x6A, 0x82);
        }
        if (data[0] == 0xE1 && data[1] == 0x03) {
            selected_ = File::kCapabilities;
        } else if (data[0] == 0xE1 && data[1] == 0x04) {
            selected_ = File::kMessage;
        } else {
            return Status(0x6A, 0x82);
        }
        return Status(0x90, 0x00);
    }
    return Status(0x6A, 0x86);
}

std::vector<std::uint8_t> NdefTag::ReadFile(const std::vector<std::uint8_t>& command) const {
    if (command.size() != 5) {
        return Status(0x67, 0x00);
    }
    if (selected_ == File::kNone) {
        return Status(0x69, 0x86);
    }
    const Bytes& file = selected_ == File::kCapabilities ? capabilities_ : messageFile_;
    const std::size_t offset = (static_cast<std::size_t>(command[2]) << 8) | command[3];
    const std::size_t wanted = command[4] == 0 ? 256 : command[4];
    // The capability container tells the reader how much one read may ask for.
    if (wanted > kMaxRead) {
        return Status(0x67, 0x00);
    }
    if ((command[2] & 0x80) != 0 || offset >= file.size()) {
        return Status(0x6B, 0x00);
    }
    const std::size_t end = std::min(offset + wanted, file.size());
    Bytes data(file.begin() + static_cast<std::ptrdiff_t>(offset),
               file.begin() + static_cast<std::ptrdiff_t>(end));
    return end - offset < wanted ? WithStatus(data, 0x62, 0x82) : WithStatus(data, 0x90, 0x00);
}

std::optional<std::string> NdefProblem(const NdefContent& content, NdefTag::Type type) {
    if (content.language.size() > 0x3F) {
        return "a language code has at most 63 bytes";
    }
    if (content.fault == NdefContent::Fault::kNoTerminator && type == NdefTag::Type::kType4) {
        return "a Type 4 tag has no TLVs to end with a terminator";
    }
    const std::size_t size = NdefMessage(content).size();
    if (size > NdefTag::Capacity(type)) {
        return "an NDEF message of " + std::to_string(size) + " bytes does not fit the tag's " +
               std::to_string(NdefTag::Capacity(type));
    }
    return std::nullopt;
}

}  // namespace lk
