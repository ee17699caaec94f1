#pragma once
// The UID of a contactless card behind a PC/SC reader: the Get Data command that asks the reader
// for it, and the judgement of the reader's answer. A reader's answer is outside input like any
// tag's, so only a well-formed one gives an ID.

#include <cstdint>
#include <span>
#include <string>

namespace lk {

// Get Data with P1 = 00: the UID of the card in the field, all of it (Le = 00).
inline constexpr std::uint8_t kGetUidCommand[] = {0xFF, 0xCA, 0x00, 0x00, 0x00};

// UIDs of ISO/IEC 14443 cards are 4, 7 or 10 bytes; ISO/IEC 15693 cards have 8.
constexpr std::size_t kShortestUid = 4;
constexpr std::size_t kLongestUid = 10;

struct UidAnswer {
    // The UID as upper-case hexadecimal digits, in the order the reader sent the bytes; empty
    // when the answer gives none.
    std::string uid;
    // Why there is no UID, in words for the user; empty with a UID.
    std::string fault;
};

// Accepts only the status word 90 00 behind a UID of kShortestUid to kLongestUid bytes.
UidAnswer JudgeUidAnswer(std::span<const std::uint8_t> answer);

}  // namespace lk
