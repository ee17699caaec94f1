#pragma once
// An NFC Forum tag holding an NDEF message, as a PC/SC reader lets a program read it:
// - Type 2, an NTAG215's memory of 135 pages (the UID and its check bytes in pages 0 to 2, the
//   capability container in page 3, the NDEF message TLV from page 4 in a data area of 496
//   bytes, the configuration pages last), read with the reader's Read Binary, FF B0 00 <page>,
//   four pages at a time;
// - Type 4, the NDEF application with its capability container file E103 and NDEF file E104,
//   selected and read with ISO 7816-4 SELECT and READ BINARY, no more than the container's MLe
//   bytes at a time.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/emulator/ndef_message.h"

namespace lk {

class NdefTag {
public:
    enum class Type { kType2, kType4 };

    // The Type 2 tag's UID has seven bytes; a shorter one is padded with zeros, a longer one cut.
    NdefTag(Type type, const NdefContent& content, const std::vector<std::uint8_t>& uid);

    // The longest NDEF message a tag of `type` holds.
    static std::size_t Capacity(Type type);

    // The response APDU to `command`, or nothing for a command that is not the tag type's.
    std::optional<std::vector<std::uint8_t>> Respond(const std::vector<std::uint8_t>& command);

    Type TagType() const { return type_; }

private:
    enum class File { kNone, kCapabilities, kMessage };

    std::optional<std::vector<std::uint8_t>> ReadPages(
        const std::vector<std::uint8_t>& command) const;
    std::vector<std::uint8_t> Select(const std::vector<std::uint8_t>& command);
    std::vector<std::uint8_t> ReadFile(const std::vector<std::uint8_t>& command) const;

    Type type_;
    // Type 2: the whole memory. Type 4: the two files.
    std::vector<std::uint8_t> memory_;
    std::vector<std::uint8_t> capabilities_;
    std::vector<std::uint8_t> messageFile_;
    bool applicationSelected_ = false;
    File selected_ = File::kNone;
};

// Why `content` cannot be written on a tag of `type`, or nothing when it can.
std::optional<std::string> NdefProblem(const NdefContent& content, NdefTag::Type type);

}  // namespace lk
