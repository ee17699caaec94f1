#pragma once
// The NDEF message an NFC Forum tag holds, read through a PC/SC reader after its UID. Type 2 tags
// (NTAG21x, MIFARE Ultralight) are read page by page with the reader's Read Binary; Type 4 tags
// (NTAG 424, DESFire) are asked through the NDEF application's files. What the tag answers is
// outside input: every length is checked against what the tag itself declared, and the first
// fault ends the read with nothing of the message kept.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/smart_card.h"

namespace lk {

struct NdefMessageRead {
    // The message's bytes; empty with a fault, or when the tag holds no message.
    std::vector<std::uint8_t> message;
    // The tag is formatted for NDEF and holds a message (which may still be empty).
    bool found = false;
    // Why there is no message, in words for the user; empty when the tag was read to the end.
    std::string fault;
};

// The Type 2 TLV walk over a tag's memory, counted from page 0. `byteAt` gives the byte at an
// offset, or nothing when it cannot be read (then `readFault` says why). Checks the capability
// container in page 3 and walks the TLVs from page 4 within the data area it declares.
using Type2ByteSource = std::function<std::optional<std::uint8_t>(std::size_t offset)>;
NdefMessageRead WalkType2Memory(const Type2ByteSource& byteAt, const std::string& readFault);

// The same walk over a whole memory image, as a tag's data sheet lays it out.
NdefMessageRead FindType2Message(std::span<const std::uint8_t> memory);

// Reads the NDEF message of the card connected as `card`: as a Type 2 tag, and when it answers
// as none, as a Type 4 tag.
NdefMessageRead ReadNdefMessage(ISmartCard& smartCard, ScardCard card, std::uint32_t protocol);

}  // namespace lk
