/*
 * Walks an NDEF message record by record and collects its Text and URI payloads as UTF-8.
 * ParseNdefMessage hands the bytes to a RecordReader, whose Run reads each header through Take,
 * checks the declared lengths against what is left, and passes the payload to Text or Uri. These
 * append to content_ or return a fault. The first fault ends the walk through Refuse, which
 * answers with a fresh NdefContent, so records gathered before it are not handed out.
 */
#include "reader/ndef_records.h"

#include <cstdio>
#include <optional>

namespace lk {

namespace {

// Bits of a record's header byte. D1, for example, is 80 + 40 + 10 + 01: a short record of a
// well-known type that is both first and last.
constexpr std::uint8_t kMessageBegin = 0x80;
constexpr std::uint8_t kMessageEnd = 0x40;
constexpr std::uint8_t kChunk = 0x20;
constexpr std::uint8_t kShortRecord = 0x10;
constexpr std::uint8_t kIdLength = 0x08;
constexpr std::uint8_t kTnfMask = 0x07;
constexpr std::uint8_t kTnfWellKnown = 0x01;

// Parts of a Text record's status byte: 02 means UTF-8 behind a two-byte language code, 82 the
// same with UTF-16.
constexpr std::uint8_t kTextUtf16 = 0x80;
constexpr std::uint8_t kTextLanguageMask = 0x3F;

constexpr const char* kUriPrefixes[] = {
    "",
    "http://www.",
    "https://www.",
    "http://",
    "https://",
    "tel:",
    "mailto:",
    "ftp://anonymous:anonymous@",
    "ftp://ftp.",
    "ftps://",
    "sftp://",
    "smb://",
    "nfs://",
    "ftp://",
    "dav://",
    "news:",
    "telnet://",
    "imap:",
    "rtsp://",
    "urn:",
    "pop:",
    "sip:",
    "sips:",
    "tftp:",
    "btspp://",
    "btl2cap://",
    "btgoep://",
    "tcpobex://",
    "irdaobex://",
    "file://",
    "urn:epc:id:",
    "urn:epc:tag:",
    "urn:epc:pat:",
    "urn:epc:raw:",
    "urn:epc:",
    "urn:nfc:",
};

std::string Hex(std::uint8_t byte) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", byte);
    return text;
}

// Expects a code point that is no surrogate and at most U+10FFFF, which Utf16Text ensures. U+20AC
// takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF. The 1-based byte
// position of the first bad sequence, or nothing.
std::optional<std::size_t> BadUtf8(std::span<const std::uint8_t> bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::uint8_t lead = bytes[at];
        std::size_t extra = 0;
        char32_t cp = 0;
        // The smallest code point that needs a sequence of this length; anything below it is an
        // overlong form. E0 80 AF decodes to 2F, less than 800, and is refused.
        char32_t least = 0;
        if (lead < 0x80) {
            ++at;
            continue;
        }
        // C0 and C1 could only start overlong forms of ASCII, so two-byte leads begin at C2. Stray
        // continuation bytes and leads from F5 up match no range and end in the last branch.
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            cp = lead & 0x1F;
            least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            cp = lead & 0x0F;
            least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            cp = lead & 0x07;
            least = 0x10000;
        } else {
            return at + 1;
        }
        // Must come before the loop, which reads bytes[at + i] unchecked. A sequence cut off by
        // the end is reported at its lead byte.
        if (bytes.size() - at - 1 < extra) {
            return at + 1;
        }
        for (std::size_t i = 1; i <= extra; ++i) {
            const std::uint8_t next = bytes[at + i];
            if ((next & 0xC0) != 0x80) {
                return at + 1;
            }
            cp = cp << 6 | (next & 0x3F);
        }
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return at + 1;
        }
        at += extra + 1;
    }
    return std::nullopt;
}

// Callers test `fault`, not `text`: an empty text is a valid result.
struct Decoded {
    std::string text;
    std::string fault;
};

Decoded Utf8Text(std::span<const std::uint8_t> bytes, const char* what) {
    if (const auto bad = BadUtf8(bytes)) {
        return {"", std::string("the tag's ") + what + " is not valid UTF-8 (byte " +
                        std::to_string(*bad) + ")"};
    }
    return {std::string(bytes.begin(), bytes.end()), ""};
}

// Big-endian unless a byte order mark says otherwise; the mark itself is not text.
Decoded Utf16Text(std::span<const std::uint8_t> bytes) {
    if (bytes.size() % 2 != 0) {
        return {"", "the tag's text is UTF-16 of an odd number of bytes"};
    }
    bool bigEndian = true;
    std::size_t at = 0;
    if (bytes.size() >= 2 &&
        ((bytes[0] == 0xFE && bytes[1] == 0xFF) || (bytes[0] == 0xFF && bytes[1] == 0xFE))) {
        // Either mark is two bytes and is skipped. FF FE 41 00 is little-endian and gives "A".
        bigEndian = bytes[0] == 0xFE;
        at = 2;
    }
    // Reads bytes i and i + 1. The even size checked above and the steps of two keep the second
    // one in range.
    const auto unit = [&](std::size_t i) -> char32_t {
        return bigEndian ? char32_t{bytes[i]} << 8 | bytes[i + 1]
                         : char32_t{bytes[i + 1]} << 8 | bytes[i];
    };
    Decoded decoded;
    for (; at < bytes.size(); at += 2) {
        char32_t cp = unit(at);
        // A pair is joined only if its second unit is wholly there. D83D DE00 gives 10000 + (3D <<
        // 10) + 200 = U+1F600; the extra step here and the loop's own then pass both units.
        if (cp >= 0xD800 && cp <= 0xDBFF && at + 3 < bytes.size()) {
            const char32_t low = unit(at + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                at += 2;
                AppendUtf8(decoded.text, cp);
                continue;
            }
        }
        // Reached by a high surrogate without its partner and by a low one that comes first. The
        // byte position counts the byte order mark too.
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            return {"", "the tag's text is not valid UTF-16 (a lone surrogate at byte " +
                            std::to_string(at + 1) + ")"};
        }
        AppendUtf8(decoded.text, cp);
    }
    return decoded;
}

// Good for one Run: at_ only moves forward and content_ gathers the results.
class RecordReader {
public:
    explicit RecordReader(std::span<const std::uint8_t> message) : message_(message) {}

    NdefContent Run() {
        // An empty message is no fault; it has no records.
        if (message_.empty()) {
            return content_;
        }
        bool last = false;
        for (std::size_t index = 1; !last; ++index) {
            if (at_ == message_.size()) {
                return Refuse("the tag's NDEF message ends without its last record");
            }
            const std::uint8_t header = message_[at_++];
            // Checks both ways: the first record must carry the begin flag and no later one may.
            if (((header & kMessageBegin) != 0) != (index == 1)) {
                return Refuse(index == 1 ? "the tag's NDEF message does not begin with a record"
                                         : "the tag's NDEF message begins again in record " +
                                               std::to_string(index));
            }
            if ((header & kChunk) != 0) {
                return Refuse("record " + std::to_string(index) +
                              " on the tag is chunked, which is not read");
            }
            last = (header & kMessageEnd) != 0;
            std::size_t typeLength = 0;
            std::size_t payloadLength = 0;
            std::size_t idLength = 0;
            // The order of the calls is the order of the fields in the record, and || keeps it
            // while stopping at the first that is cut short. Without the ID flag there is no ID
            // length byte and idLength stays 0.
            if (!Take(1, typeLength) ||
                !Take((header & kShortRecord) != 0 ? 1 : 4, payloadLength) ||
                ((header & kIdLength) != 0 && !Take(1, idLength))) {
                return Refuse("record " + std::to_string(index) + " on the tag is cut short");
            }
            const std::size_t left = message_.size() - at_;
            // Subtracts step by step instead of adding the lengths, because a four-byte payload
            // length could overflow a sum. Each subtraction relies on the test before it: with 10
            // bytes left and a type of 1, the ID may take 9 at most.
            if (typeLength > left || idLength > left - typeLength ||
                payloadLength > left - typeLength - idLength) {
                return Refuse("record " + std::to_string(index) +
                              " on the tag is longer than the message");
            }
            const auto type = message_.subspan(at_, typeLength);
            const auto payload = message_.subspan(at_ + typeLength + idLength, payloadLength);
            // Moves past the whole record before its type is looked at, so records of other types
            // are skipped without a fault.
            at_ += typeLength + idLength + payloadLength;
            if ((header & kTnfMask) == kTnfWellKnown && type.size() == 1) {
                const std::string fault = type[0] == 'T'   ? Text(payload)
                                          : type[0] == 'U' ? Uri(payload)
                                                           : "";
                if (!fault.empty()) {
                    return Refuse(fault);
                }
            }
        }
        if (at_ != message_.size()) {
            return Refuse("the tag's NDEF message goes on after its last record");
        }
        return content_;
    }

private:
    // Reads a big-endian number: 00 00 01 2C gives 300. When too few bytes are left, neither at_
    // nor `value` changes.
    bool Take(std::size_t bytes, std::size_t& value) {
        if (message_.size() - at_ < bytes) {
            return false;
        }
        value = 0;
        for (std::size_t i = 0; i < bytes; ++i) {
            value = value << 8 | message_[at_++];
        }
        return true;
    }

    std::string Text(std::span<const std::uint8_t> payload) {
        if (payload.empty()) {
            return "a text record on the tag has no status byte";
        }
        const std::size_t languageLength = payload[0] & kTextLanguageMask;
        // Equal lengths pass and leave an empty text. The payload 02 65 6E 48 69 splits into the
        // language "en" and the text "Hi".
        if (languageLength > payload.size() - 1) {
            return "a text record's language code on the tag is longer than the record";
        }
        const auto language = payload.subspan(1, languageLength);
        const auto body = payload.subspan(1 + languageLength);
        const Decoded decoded =
            (payload[0] & kTextUtf16) != 0 ? Utf16Text(body) : Utf8Text(body, "text");
        if (!decoded.fault.empty()) {
            return decoded.fault;
        }
        content_.texts.push_back({std::string(language.begin(), language.end()), decoded.text});
        return "";
    }

    std::string Uri(std::span<const std::uint8_t> payload) {
        if (payload.empty()) {
            return "a URI record on the tag is empty";
        }
        // The first byte is a code, not text: 05 31 31 32 gives "tel:112".
        const char* prefix = UriPrefix(payload[0]);
        if (prefix == nullptr) {
            return "a URI record on the tag has the unknown prefix code " + Hex(payload[0]);
        }
        const Decoded decoded = Utf8Text(payload.subspan(1), "URI");
        if (!decoded.fault.empty()) {
            return decoded.fault;
        }
        content_.uris.push_back(prefix + decoded.text);
        return "";
    }

    NdefContent Refuse(std::string fault) {
        NdefContent refused;
        refused.fault = std::move(fault);
        return refused;
    }

    std::span<const std::uint8_t> message_;
    std::size_t at_ = 0;
    NdefContent content_;
};

}  // namespace

// The table has 36 entries, so 23 hexadecimal is the last code with a prefix and 24 gives nullptr.
const char* UriPrefix(std::uint8_t code) {
    return code < std::size(kUriPrefixes) ? kUriPrefixes[code] : nullptr;
}

NdefContent ParseNdefMessage(std::span<const std::uint8_t> message) {
    return RecordReader(message).Run();
}

}  // namespace lk
