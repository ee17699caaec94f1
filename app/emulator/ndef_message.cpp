#include "app/emulator/ndef_message.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <utility>

namespace lk {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The record header's flags and type name formats.
constexpr std::uint8_t kMessageBegin = 0x80;
constexpr std::uint8_t kMessageEnd = 0x40;
constexpr std::uint8_t kChunkFlag = 0x20;
constexpr std::uint8_t kShortRecord = 0x10;
constexpr std::uint8_t kWellKnown = 0x01;
constexpr std::uint8_t kUnchanged = 0x06;

// The URI record's abbreviations, by code from 0x01; 0x00 abbreviates nothing.
constexpr std::array<std::string_view, 35> kUriPrefixes = {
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

void Append(Bytes& to, std::string_view text) {
    to.insert(to.end(), text.begin(), text.end());
}

// One record: the header byte from `flags` and the type name format, the lengths (a short
// record's one byte when the payload fits it), the type and the payload. `claimedLength` is the
// payload length the header states.
Bytes Record(std::uint8_t flags, std::uint8_t format, std::string_view type, const Bytes& payload,
             std::size_t claimedLength) {
    const bool isShort = claimedLength <= 0xFF;
    Bytes record = {static_cast<std::uint8_t>(flags | format | (isShort ? kShortRecord : 0)),
                    static_cast<std::uint8_t>(type.size())};
    if (isShort) {
        record.push_back(static_cast<std::uint8_t>(claimedLength));
    } else {
        for (int shift = 24; shift >= 0; shift -= 8) {
            record.push_back(static_cast<std::uint8_t>(claimedLength >> shift));
        }
    }
    Append(record, type);
    record.insert(record.end(), payload.begin(), payload.end());
    return record;
}

// The Text record's payload: a status byte (UTF-8, the language code's length), the code, the
// text.
Bytes TextPayload(const NdefContent& content) {
    Bytes payload = {static_cast<std::uint8_t>(content.language.size() & 0x3F)};
    Append(payload, content.language);
    Append(payload, content.value);
    return payload;
}

// The URI record's payload: the code of the longest prefix the URI starts with, the rest.
Bytes UriPayload(const std::string& uri) {
    std::uint8_t code = 0;
    std::size_t prefixLength = 0;
    for (std::size_t i = 0; i < kUriPrefixes.size(); ++i) {
        const std::string_view prefix = kUriPrefixes[i];
        if (prefix.size() > prefixLength && uri.starts_with(prefix)) {
            code = static_cast<std::uint8_t>(i + 1);
            prefixLength = prefix.size();
        }
    }
    Bytes payload = {code};
    Append(payload, std::string_view(uri).substr(prefixLength));
    return payload;
}

}  // namespace

std::vector<std::uint8_t> NdefMessage(const NdefContent& content) {
    if (content.kind == NdefContent::Kind::kEmpty) {
        return {};
    }
    const bool isText = content.kind == NdefContent::Kind::kText;
    Bytes payload = isText ? TextPayload(content) : UriPayload(content.value);
    if (content.fault == NdefContent::Fault::kBadUtf8) {
        // A lead byte followed by a byte that cannot continue it.
        payload.push_back(0xC3);
        payload.push_back(0x28);
    }
    const std::string_view type = isText ? "T" : "U";
    switch (content.fault) {
        case NdefContent::Fault::kChunked: {
            // The first chunk names the type; the last has none and the "unchanged" format.
            const std::size_t half = payload.size() / 2;
            const Bytes first(payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(half));
            const Bytes last(payload.begin() + static_cast<std::ptrdiff_t>(half), payload.end());
            Bytes message =
                Record(kMessageBegin | kChunkFlag, kWellKnown, type, first, first.size());
            const Bytes tail = Record(kMessageEnd, kUnchanged, "", last, last.size());
            message.insert(message.end(), tail.begin(), tail.end());
            return message;
        }
        case NdefContent::Fault::kRecordLength:
            return Record(kMessageBegin | kMessageEnd, kWellKnown, type, payload,
                          payload.size() + 16);
        case NdefContent::Fault::kNoMessageEnd:
            return Record(kMessageBegin, kWellKnown, type, payload, payload.size());
        default:
            return Record(kMessageBegin | kMessageEnd, kWellKnown, type, payload, payload.size());
    }
}

std::optional<NdefContent::Fault> FaultNamed(const std::string& name) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static const std::array<std::pair<const char*, NdefContent::Fault>, 7> kNames = {{
        {"none", NdefContent::Fault::kNone},
        {"length", NdefContent::Fault::kLength},
        {"no-terminator", NdefContent::Fault::kNoTerminator},
        {"chunked", NdefContent::Fault::kChunked},
        {"bad-utf8", NdefContent::Fault::kBadUtf8},
        {"record-length", NdefContent::Fault::kRecordLength},
        {"no-message-end", NdefContent::Fault::kNoMessageEnd},
    }};
    for (const auto& [text, fault] : kNames) {
        if (lower == text) {
            return fault;
        }
    }
    return std::nullopt;
}

}  // namespace lk
