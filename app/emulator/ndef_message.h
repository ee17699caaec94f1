#pragma once
// What the emulator writes on a tag: one NDEF record of the NFC Forum's well-known types Text or
// URI, encoded here from the record layouts, or an empty message; and for test runs the faults
// that crafted or damaged tags carry.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lk {

struct NdefContent {
    enum class Kind {
        kText,   // a Text record: `value` in UTF-8, `language` its IANA code
        kUri,    // a URI record: `value` abbreviated by the longest matching prefix code
        kEmpty,  // an NDEF message without a record
    };
    // How the tag's content is damaged.
    enum class Fault {
        kNone,
        kLength,        // the message's length runs past the tag's data area
        kNoTerminator,  // a Type 2 tag's TLVs end without the terminator TLV
        kChunked,       // the record comes in two chunks
        kBadUtf8,       // the text holds a byte sequence that is not UTF-8
        kRecordLength,  // the record's payload length runs past the message
        kNoMessageEnd,  // the last record does not say it ends the message
    };

    Kind kind = Kind::kEmpty;
    std::string value;
    std::string language = "en";
    Fault fault = Fault::kNone;

    bool operator==(const NdefContent&) const = default;
};

// The NDEF message of `content`, with the faults that lie in the message itself.
std::vector<std::uint8_t> NdefMessage(const NdefContent& content);

// The fault named on the emulator's command line ("none", "length", "no-terminator", "chunked",
// "bad-utf8", "record-length", "no-message-end"), any case.
std::optional<NdefContent::Fault> FaultNamed(const std::string& name);

}  // namespace lk
