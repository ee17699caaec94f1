#pragma once
// NDEF messages and NTAG21x memory images as a phone's NDEF writer leaves them, for the tests of
// the tag reader and the record parser.

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

inline Bytes Utf8(const std::string& text) {
    return {text.begin(), text.end()};
}

// One short well-known record; MB and ME as the record's place in its message.
inline Bytes WellKnown(char type, const Bytes& payload, bool first = true, bool last = true) {
    const auto header = static_cast<std::uint8_t>((first ? 0x80 : 0) | (last ? 0x40 : 0) | 0x11);
    return Concat(
        {{header, 0x01, static_cast<std::uint8_t>(payload.size()), static_cast<std::uint8_t>(type)},
         payload});
}

inline Bytes TextRecord(const std::string& language, const std::string& text, bool first = true,
                        bool last = true) {
    return WellKnown(
        'T', Concat({{static_cast<std::uint8_t>(language.size())}, Utf8(language), Utf8(text)}),
        first, last);
}

inline Bytes UriRecord(std::uint8_t prefix, const std::string& rest, bool first = true,
                       bool last = true) {
    return WellKnown('U', Concat({{prefix}, Utf8(rest)}), first, last);
}

// The NDEF TLV around a message, with the 3-byte length form for 255 bytes and more.
inline Bytes NdefTlv(const Bytes& message) {
    const std::size_t size = message.size();
    if (size < 0xFF) {
        return Concat({{0x03, static_cast<std::uint8_t>(size)}, message});
    }
    return Concat(
        {{0x03, 0xFF, static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size & 0xFF)},
         message});
}

struct NtagModel {
    const char* name;
    std::size_t pages;
    // Byte 2 of the capability container: the data area in units of 8 bytes.
    std::uint8_t dataAreaUnits;
};

inline constexpr NtagModel kNtag213{"NTAG213", 45, 0x12};
inline constexpr NtagModel kNtag215{"NTAG215", 135, 0x3E};
inline constexpr NtagModel kNtag216{"NTAG216", 231, 0x6D};

// The memory of an NTAG21x as its data sheet lays it out: the 7-byte UID in pages 0 to 2 with
// its check bytes, the static lock bytes, the capability container in page 3, `data` from page
// 4, the dynamic lock bytes and the configuration pages at the end, the rest of the user
// memory zeros as it leaves the factory.
inline Bytes NtagMemory(const NtagModel& model, const Bytes& data) {
    const Bytes uid = {0x04, 0x52, 0x6A, 0x8A, 0x3C, 0x21, 0x80};
    Bytes memory(model.pages * 4, 0x00);
    memory[0] = uid[0];
    memory[1] = uid[1];
    memory[2] = uid[2];
    memory[3] = 0x88 ^ uid[0] ^ uid[1] ^ uid[2];
    for (std::size_t i = 0; i < 4; ++i) {
        memory[4 + i] = uid[3 + i];
    }
    memory[8] = uid[3] ^ uid[4] ^ uid[5] ^ uid[6];
    memory[9] = 0x48;
    const Bytes cc = {0xE1, 0x10, model.dataAreaUnits, 0x00};
    std::copy(cc.begin(), cc.end(), memory.begin() + 12);
    std::copy(data.begin(), data.end(), memory.begin() + 16);
    const std::size_t dynamicLock = (model.pages - 5) * 4;
    memory[dynamicLock] = 0x00;
    memory[dynamicLock + 3] = 0xBD;
    // CFG0: MIRROR, RFUI, MIRROR_PAGE, AUTH0 (FF: no password protection).
    memory[dynamicLock + 4 + 3] = 0xFF;
    return memory;
}
