/*
 * Turns a reader's raw Get Data answer into either hexadecimal digits or a sentence for the user.
 * JudgeUidAnswer takes the last two bytes as the status, lets only 90 00 through to the length
 * check, and prints the bytes in front of it. StatusFault words the refusals that come from the
 * status.
 */
#include "reader/card_uid.h"

#include <cstdio>

namespace lk {

namespace {

std::string Hex(std::uint8_t byte) {
    // Two digits and the terminating NUL.
    char text[3];
    std::snprintf(text, sizeof text, "%02X", byte);
    return text;
}

std::string StatusWord(std::uint8_t sw1, std::uint8_t sw2) {
    return Hex(sw1) + " " + Hex(sw2);
}

// What the reader's status words mean for a Get Data, as the PC/SC standard for contactless
// readers gives them.
std::string StatusFault(std::uint8_t sw1, std::uint8_t sw2) {
    const std::string word = " (" + StatusWord(sw1, sw2) + ")";
    if (sw1 == 0x62 && sw2 == 0x82) {
        return "the reader sent fewer UID bytes than it was asked for" + word;
    }
    // With 6C the second byte is a length, not a reason: 6C 07 reads "another length, 7 bytes (6C
    // 07)".
    if (sw1 == 0x6C) {
        return "the reader asks for another length, " + std::to_string(sw2) + " bytes" + word;
    }
    if (sw1 == 0x63 && sw2 == 0x00) {
        return "the reader could not get the card's UID" + word;
    }
    if (sw1 == 0x6A && sw2 == 0x81) {
        return "the reader does not support asking for the UID" + word;
    }
    return "the reader refused to give the UID" + word;
}

}  // namespace

UidAnswer JudgeUidAnswer(std::span<const std::uint8_t> answer) {
    if (answer.size() < 2) {
        return {"", "the reader's answer is too short to hold a status (" +
                        std::to_string(answer.size()) + " bytes)"};
    }
    const std::uint8_t sw1 = answer[answer.size() - 2];
    const std::uint8_t sw2 = answer[answer.size() - 1];
    if (sw1 != 0x90 || sw2 != 0x00) {
        return {"", StatusFault(sw1, sw2)};
    }
    // The size check above keeps this subtraction from wrapping. An answer of 90 00 alone leaves
    // an empty span, refused below as a UID of 0 bytes.
    const std::span<const std::uint8_t> uid = answer.first(answer.size() - 2);
    if (uid.size() < kShortestUid || uid.size() > kLongestUid) {
        return {"", "the card's UID has " + std::to_string(uid.size()) + " bytes, not " +
                        std::to_string(kShortestUid) + " to " + std::to_string(kLongestUid)};
    }
    std::string hex;
    for (const std::uint8_t byte : uid) {
        hex += Hex(byte);
    }
    return {hex, ""};
}

}  // namespace lk
