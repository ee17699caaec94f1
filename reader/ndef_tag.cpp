/*
 * Fetches the NDEF message from a tag behind a PC/SC reader. ReadNdefMessage first treats the card
 * as Type 2: Type2Walk follows the TLVs byte by byte, while Type2Reader fetches blocks of pages on
 * demand through CardLink. If the card refuses before any page was read, ReadType4 takes over,
 * selecting the NDEF application and its files and reading the message in chunks. WalkType2Memory
 * and FindType2Message run the same Type 2 walk over a caller's byte source or a memory image.
 */
#include "reader/ndef_tag.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace lk {

namespace {

constexpr std::size_t kPageSize = 4;
// The capability container is page 3, bytes 12 to 15; the data area follows at byte 16.
constexpr std::size_t kCapabilityPage = 3;
constexpr std::size_t kDataAreaStart = 4 * kPageSize;
constexpr std::uint8_t kNdefMagic = 0xE1;

constexpr std::uint8_t kTlvNull = 0x00;
constexpr std::uint8_t kTlvNdef = 0x03;
constexpr std::uint8_t kTlvTerminator = 0xFE;

// Read Binary of the PC/SC contactless commands: 16 bytes, four pages, from page P2.
constexpr std::uint8_t kReadBinaryLength = 16;

constexpr std::uint8_t kNdefApplication[] = {0xD2, 0x76, 0x00, 0x00, 0x85, 0x01, 0x01};
constexpr std::uint8_t kCapabilityFile[] = {0xE1, 0x03};
constexpr std::uint8_t kNdefFileControlTlv = 0x04;
// The capability container up to the end of its NDEF File Control TLV.
constexpr std::size_t kType4CapabilityLength = 15;
// The smallest MLe a Type 4 tag may declare.
constexpr std::size_t kSmallestMle = 0x0F;
// A short APDU's Le: 1 to 255 bytes here, so that 00 (256) is never sent.
constexpr std::size_t kLongestChunk = 0xFF;

std::string Hex(std::uint8_t byte) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", byte);
    return text;
}

// Builds a result with no message and found false, so bytes read before the failure are not passed
// on.
NdefMessageRead Fault(std::string text) {
    return {{}, false, std::move(text)};
}

// One TLV walk: the data area is bounded by what the capability container declares, and no
// length read from the tag may reach past it.
class Type2Walk {
public:
    Type2Walk(const Type2ByteSource& byteAt, const std::string& readFault)
        : byteAt_(byteAt), readFault_(readFault) {}

    NdefMessageRead Run() {
        std::uint8_t cc[kPageSize];
        for (std::size_t i = 0; i < kPageSize; ++i) {
            if (!Byte(kCapabilityPage * kPageSize + i, cc[i])) {
                return Fault(readFault_);
            }
        }
        if (cc[0] != kNdefMagic) {
            return Fault(
                "the tag is not formatted for NDEF (its capability container starts with " +
                Hex(cc[0]) + ", not E1)");
        }
        // The high half of the byte is the major version, the low half the minor. 10 and 13 pass
        // as 1.0 and 1.3; 20 is refused as 2.0.
        if ((cc[1] >> 4) != 1) {
            return Fault("the tag's NDEF mapping is version " + std::to_string(cc[1] >> 4) + "." +
                         std::to_string(cc[1] & 0x0F) + ", not 1.x");
        }
        // Only the high half, the read access, matters here; the low half is not judged.
        if ((cc[3] >> 4) != 0) {
            return Fault("the tag's NDEF data may not be read without a key (read access " +
                         Hex(cc[3]) + ")");
        }
        // The container gives the size in units of 8 bytes: 12 hexadecimal is 18 units, 144 bytes,
        // so end_ is 160. end_ is an offset into the tag's memory, one past the last data byte.
        end_ = kDataAreaStart + std::size_t{cc[2]} * 8;
        return Walk();
    }

private:
    NdefMessageRead Walk() {
        std::size_t at = kDataAreaStart;
        // Reaching the end without a terminator closes the walk just as a terminator does.
        while (at < end_) {
            std::uint8_t type = 0;
            if (!Byte(at++, type)) {
                return Fault(readFault_);
            }
            // A null TLV is a single byte with no length, so the next byte is a type again.
            if (type == kTlvNull) {
                continue;
            }
            if (type == kTlvTerminator) {
                break;
            }
            std::size_t length = 0;
            // Also moves `at` to the first byte of the value, which the bounds check and the skip
            // below count from.
            if (!Length(at, length)) {
                return Fault(fault_);
            }
            // Length leaves `at` no further than end_, so the subtraction cannot wrap.
            if (length > end_ - at) {
                return Fault("a TLV on the tag is " + std::to_string(length) +
                             " bytes long, beyond the data area of " +
                             std::to_string(end_ - kDataAreaStart) + " bytes");
            }
            // The first NDEF TLV ends the walk, and later ones are not looked at. Its length may
            // be 0, which gives a found but empty message.
            if (type == kTlvNdef) {
                return Message(at, length);
            }
            // Lock and memory control TLVs and proprietary ones: nothing of the message.
            at += length;
        }
        // A tag without an NDEF TLV is not a fault: the result carries no fault text.
        return {};
    }

    // The 1-byte length, or FF and a 2-byte one.
    bool Length(std::size_t& at, std::size_t& length) {
        std::uint8_t first = 0;
        if (at >= end_) {
            fault_ = "a TLV on the tag has no length";
            return false;
        }
        if (!Byte(at++, first)) {
            fault_ = readFault_;
            return false;
        }
        // FF is the escape to the long form, never a length of 255 itself: FF 01 2C gives 300.
        if (first != 0xFF) {
            length = first;
            return true;
        }
        std::uint8_t high = 0;
        std::uint8_t low = 0;
        if (end_ - at < 2) {
            fault_ = "a TLV on the tag has no length";
            return false;
        }
        if (!Byte(at++, high) || !Byte(at++, low)) {
            fault_ = readFault_;
            return false;
        }
        length = std::size_t{high} << 8 | low;
        return true;
    }

    // Walk has already checked the range against the data area, so the resize is bounded by what
    // the container declares.
    NdefMessageRead Message(std::size_t at, std::size_t length) {
        NdefMessageRead read;
        read.found = true;
        read.message.resize(length);
        for (std::size_t i = 0; i < length; ++i) {
            if (!Byte(at + i, read.message[i])) {
                return Fault(readFault_);
            }
        }
        return read;
    }

    bool Byte(std::size_t offset, std::uint8_t& byte) {
        const std::optional<std::uint8_t> got = byteAt_(offset);
        if (!got) {
            return false;
        }
        byte = *got;
        return true;
    }

    const Type2ByteSource& byteAt_;
    // Held by reference because the byte source may set the text during the walk, as Type2Reader
    // does. It is read only after Byte has failed, and both referenced objects must outlive the
    // walk.
    const std::string& readFault_;
    std::size_t end_ = 0;
    std::string fault_;
};

// The status words stay 00 00 when the transmission failed or brought fewer than two bytes, so Ok
// is false in both cases.
struct Apdu {
    ScardStatus status = scard::kSuccess;
    std::vector<std::uint8_t> data;
    std::uint8_t sw1 = 0;
    std::uint8_t sw2 = 0;

    bool Ok() const { return status == scard::kSuccess && sw1 == 0x90 && sw2 == 0x00; }
};

class CardLink {
public:
    CardLink(ISmartCard& smartCard, ScardCard card, std::uint32_t protocol)
        : smartCard_(smartCard), card_(card), protocol_(protocol) {}

    // Splits the response into data and status: 18 bytes ending in 90 00 become 16 data bytes. The
    // status words are taken before the resize cuts them off.
    Apdu Send(std::span<const std::uint8_t> command) {
        Apdu apdu;
        std::vector<std::uint8_t> response;
        apdu.status = smartCard_.Transmit(card_, protocol_, command, response);
        if (apdu.status == scard::kSuccess && response.size() >= 2) {
            apdu.sw1 = response[response.size() - 2];
            apdu.sw2 = response[response.size() - 1];
            response.resize(response.size() - 2);
            apdu.data = std::move(response);
        }
        return apdu;
    }

private:
    ISmartCard& smartCard_;
    ScardCard card_;
    std::uint32_t protocol_;
};

// Call it only for an Apdu that is not Ok. Removal and reset are tested before the general reader
// failure, and the last return is left for a transmission that succeeded with another status than
// 90 00.
std::string TransmitFault(const Apdu& apdu, const std::string& what) {
    if (apdu.status == scard::kRemovedCard || apdu.status == scard::kResetCard) {
        return "the card was taken away while " + what;
    }
    if (apdu.status != scard::kSuccess) {
        // "0x", eight digits and the terminating NUL.
        char code[11];
        std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(apdu.status));
        return "the reader failed while " + what + " (" + code + ")";
    }
    return "the card refused " + what + " (" + Hex(apdu.sw1) + " " + Hex(apdu.sw2) + ")";
}

// Type 2 memory read through Read Binary, four pages at a time and only as far as the walk goes.
class Type2Reader {
public:
    explicit Type2Reader(CardLink& link) : link_(link) {}

    // Byte 12 is the first of page 3 and causes a read that brings pages 3 to 6, so bytes 13 to 27
    // then come from blocks_. The fault is set before nullopt is returned, as the walk reads it
    // right after.
    std::optional<std::uint8_t> ByteAt(std::size_t offset) {
        const std::size_t page = offset / kPageSize;
        // The command holds the page in one byte. A container may declare up to 2040 data bytes,
        // while page 255 ends at byte 1023, so a walk can get here.
        if (page > 0xFF) {
            fault_ = "the tag's data area reaches past page 255";
            return std::nullopt;
        }
        auto block = blocks_.find(page);
        if (block == blocks_.end()) {
            const std::uint8_t command[] = {0xFF, 0xB0, 0x00, static_cast<std::uint8_t>(page),
                                            kReadBinaryLength};
            const Apdu apdu = link_.Send(command);
            if (!apdu.Ok() || apdu.data.size() != kReadBinaryLength) {
                fault_ = apdu.Ok() ? "the tag sent " + std::to_string(apdu.data.size()) +
                                         " bytes of page " + std::to_string(page) + ", not 16"
                                   : TransmitFault(
                                         apdu, "its page " + std::to_string(page) + " was read");
                // True only if the command got through and the status was not 90 00. A failed
                // transmission or a block of the wrong size does not count, so neither leads to
                // the Type 4 attempt.
                refused_ = !apdu.Ok() && apdu.status == scard::kSuccess;
                return std::nullopt;
            }
            // Keep the block under each of its four pages, so later bytes need no read.
            for (std::size_t i = 0; i < kReadBinaryLength / kPageSize; ++i) {
                std::vector<std::uint8_t> bytes(apdu.data.begin() + i * kPageSize,
                                                apdu.data.begin() + (i + 1) * kPageSize);
                blocks_.emplace(page + i, std::move(bytes));
            }
            block = blocks_.find(page);
        }
        return block->second[offset % kPageSize];
    }

    // Returns a reference to the member, so one taken before the first read shows a fault set
    // later.
    const std::string& Fault() const { return fault_; }
    bool Refused() const { return refused_; }
    // Counts the pages held, not the commands sent; one successful read adds up to four. Zero
    // means that no read has succeeded.
    std::size_t Reads() const { return blocks_.size(); }

private:
    CardLink& link_;
    std::map<std::size_t, std::vector<std::uint8_t>> blocks_;
    std::string fault_;
    bool refused_ = false;
};

// Big-endian. The caller must have checked that both bytes are there.
std::size_t Word(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::size_t{bytes[at]} << 8 | bytes[at + 1];
}

// Builds a SELECT command: the capability file gives 00 A4 00 0C 02 E1 03. With withLe a final 00
// asks for the response data.
std::vector<std::uint8_t> Select(std::uint8_t p1, std::uint8_t p2,
                                 std::span<const std::uint8_t> name, bool withLe) {
    std::vector<std::uint8_t> command;
    command.reserve(6 + name.size());
    for (const std::uint8_t byte :
         {std::uint8_t{0x00}, std::uint8_t{0xA4}, p1, p2, static_cast<std::uint8_t>(name.size())}) {
        command.push_back(byte);
    }
    for (const std::uint8_t byte : name) {
        command.push_back(byte);
    }
    if (withLe) {
        command.push_back(0x00);
    }
    return command;
}

// Splits the offset over two bytes: 300 becomes 01 2C. The length must fit in one byte, which
// kLongestChunk ensures for the message reads.
Apdu ReadBinary(CardLink& link, std::size_t offset, std::size_t length) {
    const std::uint8_t command[] = {0x00, 0xB0, static_cast<std::uint8_t>(offset >> 8),
                                    static_cast<std::uint8_t>(offset & 0xFF),
                                    static_cast<std::uint8_t>(length)};
    return link.Send(command);
}

// The order of the steps matters: ReadBinary names no file, so each read applies to the file
// selected last.
NdefMessageRead ReadType4(CardLink& link) {
    const Apdu application = link.Send(Select(0x04, 0x00, kNdefApplication, true));
    if (!application.Ok()) {
        // The card has refused the Type 2 read before this, so a refusal here rules out both
        // kinds. A failed transmission says nothing about the kind and is worded as such.
        return Fault(application.status == scard::kSuccess
                         ? "the card is neither an NFC Forum Type 2 nor a Type 4 tag"
                         : TransmitFault(application, "the NDEF application was selected"));
    }
    const Apdu ccSelect = link.Send(Select(0x00, 0x0C, kCapabilityFile, false));
    if (!ccSelect.Ok()) {
        return Fault(TransmitFault(ccSelect, "its capability container was selected"));
    }
    const Apdu cc = ReadBinary(link, 0, kType4CapabilityLength);
    if (!cc.Ok()) {
        return Fault(TransmitFault(cc, "its capability container was read"));
    }
    // The size test comes first because the others index into the data. The TLV's value needs 6
    // bytes: file ID at 9 and 10, file size at 11 and 12, read and write access at 13 and 14.
    if (cc.data.size() < kType4CapabilityLength || cc.data[7] != kNdefFileControlTlv ||
        cc.data[8] < 6) {
        return Fault("the tag's capability container has no NDEF file control TLV");
    }
    const std::size_t mle = Word(cc.data, 3);
    // Also keeps the chunk size below from being 0, with which the read loop could not advance.
    if (mle < kSmallestMle) {
        return Fault("the tag's capability container gives " + std::to_string(mle) +
                     " bytes as the longest read, fewer than 15");
    }
    const std::uint8_t fileId[] = {cc.data[9], cc.data[10]};
    const std::size_t maxFileSize = Word(cc.data, 11);
    if (cc.data[13] != 0x00) {
        return Fault("the tag's NDEF file may not be read without a key (read access " +
                     Hex(cc.data[13]) + ")");
    }
    const Apdu fileSelect = link.Send(Select(0x00, 0x0C, fileId, false));
    if (!fileSelect.Ok()) {
        return Fault(TransmitFault(fileSelect, "its NDEF file was selected"));
    }
    const Apdu nlenRead = ReadBinary(link, 0, 2);
    if (!nlenRead.Ok() || nlenRead.data.size() != 2) {
        return Fault(nlenRead.Ok() ? "the tag sent no length of its NDEF message"
                                   : TransmitFault(nlenRead, "its NDEF message length was read"));
    }
    const std::size_t nlen = Word(nlenRead.data, 0);
    // The file size includes the two length bytes, so a file of 100 bytes holds a message of 98 at
    // most. Testing for less than 2 first keeps the subtraction from wrapping.
    if (maxFileSize < 2 || nlen > maxFileSize - 2) {
        return Fault("the tag's NDEF message is " + std::to_string(nlen) +
                     " bytes long, beyond its file of " + std::to_string(maxFileSize) + " bytes");
    }
    NdefMessageRead read;
    read.found = true;
    const std::size_t chunk = std::min(mle, kLongestChunk);
    // A part may be shorter than asked for, since the next offset follows from what has arrived;
    // an empty one is refused because the loop would not end. A message of 600 bytes in chunks of
    // 255 is read as 255, 255 and 90 bytes at offsets 2, 257 and 512. A length of 0 skips the loop
    // and gives a found, empty message.
    while (read.message.size() < nlen) {
        const std::size_t want = std::min(chunk, nlen - read.message.size());
        const Apdu part = ReadBinary(link, 2 + read.message.size(), want);
        if (!part.Ok() || part.data.empty() || part.data.size() > want) {
            return Fault(part.Ok() ? "the tag sent " + std::to_string(part.data.size()) +
                                         " bytes of its NDEF message where " +
                                         std::to_string(want) + " were asked for"
                                   : TransmitFault(part, "its NDEF message was read"));
        }
        read.message.insert(read.message.end(), part.data.begin(), part.data.end());
    }
    return read;
}

}  // namespace

NdefMessageRead WalkType2Memory(const Type2ByteSource& byteAt, const std::string& readFault) {
    return Type2Walk(byteAt, readFault).Run();
}

// Offset 0 of `memory` must be the start of page 0, as the walk looks for the capability container
// at byte 12. The lambda copies the span, not the bytes.
NdefMessageRead FindType2Message(std::span<const std::uint8_t> memory) {
    const Type2ByteSource byteAt = [memory](std::size_t offset) -> std::optional<std::uint8_t> {
        if (offset >= memory.size()) {
            return std::nullopt;
        }
        return memory[offset];
    };
    return WalkType2Memory(byteAt, "the tag's memory ends before its data area does");
}

NdefMessageRead ReadNdefMessage(ISmartCard& smartCard, ScardCard card, std::uint32_t protocol) {
    CardLink link(smartCard, card, protocol);
    Type2Reader type2(link);
    const Type2ByteSource byteAt = [&type2](std::size_t offset) { return type2.ByteAt(offset); };
    // The walk reads the reader's fault when a byte cannot be had, after the reader has set it.
    NdefMessageRead read = WalkType2Memory(byteAt, type2.Fault());
    // A card that refuses Read Binary of its capability container is no Type 2 tag; every other
    // fault is the tag's own.
    if (type2.Reads() == 0 && type2.Refused()) {
        // The Type 2 fault in `read` is dropped, and ReadType4 gives its own. If a page had been
        // read before the refusal, the card would keep its Type 2 fault instead.
        return ReadType4(link);
    }
    return read;
}

}  // namespace lk
