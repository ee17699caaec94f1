#pragma once
// A contactless card as a PC/SC reader shows it: an ATR built the way contactless readers build
// one for a storage card, and the reader's own Get Data command answered with the card's UID.
// It may carry an NDEF message, as an NFC Forum Type 2 or Type 4 tag. Test runs make it
// misbehave the ways real readers and cards do.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/emulator/ndef_tag.h"

namespace lk {

class ContactlessCard {
public:
    // How the card answers Get Data for its UID.
    enum class Answer {
        kUid,           // the UID and 90 00
        kWarning,       // the UID and 62 82 (end of data before Le bytes)
        kWrongLength,   // 6C and the UID's length, no data
        kFailed,        // 63 00, no data
        kNotSupported,  // 6A 81, no data
        kShort,         // the UID cut to three bytes and 90 00
        kLong,          // the UID stretched to eleven bytes and 90 00
        kVanish,        // no answer: the card leaves the field mid-read
    };

    explicit ContactlessCard(std::vector<std::uint8_t> uid, Answer answer = Answer::kUid,
                             std::optional<NdefTag> ndef = std::nullopt);

    // The answer to reset: for a storage card, historical bytes naming ISO 14443-A part 3 and a
    // MIFARE card (Classic 1K for a 4-byte UID, Ultralight otherwise), closed by their check
    // byte; for a Type 4 tag, which speaks ISO 14443-4, the ATR without historical bytes.
    std::vector<std::uint8_t> Atr() const;
    // The response APDU (data and status word) to `command`, or nothing when the card vanishes.
    // A Type 4 tag remembers what was selected.
    std::optional<std::vector<std::uint8_t>> Respond(const std::vector<std::uint8_t>& command);

    const std::vector<std::uint8_t>& Uid() const { return uid_; }

private:
    std::vector<std::uint8_t> uid_;
    Answer answer_;
    std::optional<NdefTag> ndef_;
};

// The answer named on the emulator's command line ("uid", "6282", "6c", "6300", "6a81", "short",
// "long", "vanish"), any case.
std::optional<ContactlessCard::Answer> AnswerNamed(const std::string& name);

}  // namespace lk
