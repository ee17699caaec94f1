#pragma once
// The records of an NDEF message that a wedge can type: well-known Text and URI records. The
// message comes from a tag, so it is judged strictly: a record that is malformed, chunked, or
// whose text is not valid UTF-8 or UTF-16 refuses the whole message, never a part of it.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace lk {

struct NdefText {
    // The IANA language code the record gives, as written ("en", "de-CH").
    std::string language;
    // UTF-8.
    std::string text;

    friend bool operator==(const NdefText&, const NdefText&) = default;
};

struct NdefContent {
    // In the order of the message.
    std::vector<NdefText> texts;
    // Expanded with their prefix, UTF-8.
    std::vector<std::string> uris;
    // Why the message is refused, in words for the user; then texts and uris are empty.
    std::string fault;

    friend bool operator==(const NdefContent&, const NdefContent&) = default;
};

NdefContent ParseNdefMessage(std::span<const std::uint8_t> message);

// The URI RTD's abbreviation for a code, or nullptr for a code it does not define.
const char* UriPrefix(std::uint8_t code);

}  // namespace lk
