#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/emulator/contactless_card.h"
#include "app/emulator/ndef_message.h"
#include "app/emulator/ndef_tag.h"

namespace lk {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Fault = NdefContent::Fault;

const Bytes kUid = {0x04, 0xA2, 0x24, 0x5A, 0x3C, 0x5D, 0x80};
const Bytes kOk = {0x90, 0x00};

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes joined;
    for (const Bytes& part : parts) {
        joined.insert(joined.end(), part.begin(), part.end());
    }
    return joined;
}

Bytes Ascii(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

NdefContent Text(const std::string& text, Fault fault = Fault::kNone) {
    return {NdefContent::Kind::kText, text, "en", fault};
}

NdefContent Uri(const std::string& uri) {
    return {NdefContent::Kind::kUri, uri, "en", Fault::kNone};
}

// The Type 2 tag's memory from `page` on, read as a reader does, four pages at a time.
Bytes ReadPages(NdefTag& tag, int firstPage, int lastPage) {
    Bytes memory;
    for (int page = firstPage; page <= lastPage; page += 4) {
        auto answer = tag.Respond({0xFF, 0xB0, 0x00, static_cast<std::uint8_t>(page), 0x10});
        EXPECT_TRUE(answer.has_value());
        EXPECT_EQ(Bytes(answer->end() - 2, answer->end()), kOk) << "page " << page;
        memory.insert(memory.end(), answer->begin(), answer->end() - 2);
    }
    return memory;
}

TEST(NdefTagTest, Type2MemoryHoldsUidCapabilitiesAndTheTextRecordTlv) {
    NdefTag tag(NdefTag::Type::kType2, Text("hi"), kUid);
    EXPECT_EQ(ReadPages(tag, 0, 4),
              (Bytes{0x04, 0xA2, 0x24, 0x0A,  // UID0-2, BCC0 = 88 ^ 04 ^ A2 ^ 24
                     0x5A, 0x3C, 0x5D, 0x80,  // UID3-6
                     0xBB, 0x48, 0x00, 0x00,  // BCC1 = 5A ^ 3C ^ 5D ^ 80, internal, lock bytes
                     0xE1, 0x10, 0x3E, 0x00,  // CC: magic, version 1.0, 496 bytes, read/write
                     // NDEF TLV: a short well-known record "T", status (UTF-8, 2-byte code)
                     0x03, 0x09, 0xD1, 0x01, 0x05, 0x54, 0x02, 'e', 'n', 'h', 'i', 0xFE, 0x00, 0x00,
                     0x00, 0x00}));
}

TEST(NdefTagTest, ALongTextTakesTheThreeByteTlvLengthAndALongRecordAcrossPages) {
    const std::string text = "Grüße — 東京 #42 " + std::string(300, 'x');
    NdefTag tag(NdefTag::Type::kType2, Text(text), kUid);
    const Bytes memory = ReadPages(tag, 4, 129);
    const std::size_t payload = 3 + text.size();
    const std::size_t record = 7 + payload;
    const Bytes head = {0x03,
                        0xFF,
                        static_cast<std::uint8_t>(record >> 8),
                        static_cast<std::uint8_t>(record),
                        0xC1,
                        0x01,
                        0x00,
                        0x00,
                        static_cast<std::uint8_t>(payload >> 8),
                        static_cast<std::uint8_t>(payload),
                        'T',
                        0x02,
                        'e',
                        'n'};
    ASSERT_GT(memory.size(), head.size() + text.size());
    EXPECT_EQ(Bytes(memory.begin(), memory.begin() + static_cast<std::ptrdiff_t>(head.size())),
              head);
    const auto textAt = memory.begin() + static_cast<std::ptrdiff_t>(head.size());
    EXPECT_EQ(std::string(textAt, textAt + static_cast<std::ptrdiff_t>(text.size())), text);
    EXPECT_EQ(memory[head.size() + text.size()], 0xFE);
}

TEST(NdefTagTest, UriRecordsTakeTheLongestPrefixCode) {
    const struct {
        const char* uri;
        std::uint8_t code;
        const char* rest;
    } cases[] = {
        {"https://www.example.com/a", 0x02, "example.com/a"},
        {"https://example.com", 0x04, "example.com"},
        {"http://www.x", 0x01, "x"},
        {"tel:+4930123", 0x05, "+4930123"},
        {"ftp://anonymous:anonymous@host", 0x07, "host"},
        {"urn:epc:id:sgtin:1", 0x1E, "sgtin:1"},
        {"urn:epc:x", 0x22, "x"},
        {"urn:nfc:sn:1", 0x23, "sn:1"},
        {"urn:isbn:1", 0x13, "isbn:1"},
        {"gopher://host", 0x00, "gopher://host"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.uri);
        const Bytes payload = Join({{entry.code}, Ascii(entry.rest)});
        EXPECT_EQ(NdefMessage(Uri(entry.uri)),
                  Join({{0xD1, 0x01, static_cast<std::uint8_t>(payload.size()), 'U'}, payload}));
    }
}

TEST(NdefTagTest, DamagedContentIsDamagedTheNamedWay) {
    NdefContent uri = Uri("https://a");
    uri.fault = Fault::kBadUtf8;
    EXPECT_EQ(NdefMessage(uri), (Bytes{0xD1, 0x01, 0x04, 'U', 0x04, 'a', 0xC3, 0x28}));
    const Bytes good = {0xD1, 0x01, 0x05, 'T', 0x02, 'e', 'n', 'h', 'i'};
    const struct {
        const char* name;
        Bytes tlvs;  // from page 4 on
    } cases[] = {
        {"none", Join({{0x03, 0x09}, good, {0xFE}})},
        // 496 bytes claimed where 492 are left after the TLV's head.
        {"length", Join({{0x03, 0xFF, 0x01, 0xF0}, good, {0xFE}})},
        {"no-terminator", Join({{0x03, 0x09}, good, {0x00}})},
        // MB, CF, SR and "T" with half the payload; then ME, SR, "unchanged", no type.
        {"chunked",
         {0x03, 0x0C, 0xB1, 0x01, 0x02, 'T', 0x02, 'e', 0x56, 0x00, 0x03, 'n', 'h', 'i', 0xFE}},
        {"bad-utf8",
         {0x03, 0x0B, 0xD1, 0x01, 0x07, 'T', 0x02, 'e', 'n', 'h', 'i', 0xC3, 0x28, 0xFE}},
        {"record-length", {0x03, 0x09, 0xD1, 0x01, 0x15, 'T', 0x02, 'e', 'n', 'h', 'i', 0xFE}},
        {"No-Message-End", {0x03, 0x09, 0x91, 0x01, 0x05, 'T', 0x02, 'e', 'n', 'h', 'i', 0xFE}},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        const auto fault = FaultNamed(entry.name);
        ASSERT_TRUE(fault.has_value());
        NdefTag tag(NdefTag::Type::kType2, Text("hi", *fault), kUid);
        const Bytes memory = ReadPages(tag, 4, 7);
        EXPECT_EQ(
            Bytes(memory.begin(), memory.begin() + static_cast<std::ptrdiff_t>(entry.tlvs.size())),
            entry.tlvs);
    }
    EXPECT_EQ(FaultNamed("short"), std::nullopt);
}

TEST(NdefTagTest, Type2ReadsAnswerAsAReaderDoesAtTheEndsOfMemory) {
    NdefTag tag(NdefTag::Type::kType2, NdefContent{}, kUid);
    // An empty message: the NDEF TLV of length 0, then the terminator.
    EXPECT_EQ(tag.Respond({0xFF, 0xB0, 0x00, 0x04, 0x04}),
              (Bytes{0x03, 0x00, 0xFE, 0x00, 0x90, 0x00}));
    EXPECT_EQ(tag.Respond({0xFF, 0xB0, 0x00, 0x04, 0x00})->size(), 18u);
    // The last page: its four bytes and the warning that the memory ended.
    EXPECT_EQ(tag.Respond({0xFF, 0xB0, 0x00, 0x86, 0x10}),
              (Bytes{0x00, 0x00, 0x00, 0x00, 0x62, 0x82}));
    EXPECT_EQ(tag.Respond({0xFF, 0xB0, 0x00, 0x87, 0x10}), (Bytes{0x6B, 0x00}));
    EXPECT_EQ(tag.Respond({0xFF, 0xB0, 0x01, 0x00, 0x10}), (Bytes{0x6B, 0x00}));
    EXPECT_EQ(tag.Respond({0xFF, 0xB0, 0x00, 0x04, 0x11}), (Bytes{0x6C, 0x10}));
    EXPECT_EQ(tag.Respond({0xFF, 0xB0, 0x00, 0x04}), (Bytes{0x67, 0x00}));
    // Other commands are the reader's, not the tag's.
    EXPECT_EQ(tag.Respond({0xFF, 0xCA, 0x00, 0x00, 0x00}), std::nullopt);
    EXPECT_EQ(tag.Respond({0x00, 0xA4, 0x04, 0x00, 0x00}), std::nullopt);
}

// The Type 4 tag's commands.
const Bytes kSelectApplication = {0x00, 0xA4, 0x04, 0x00, 0x07, 0xD2, 0x76,
                                  0x00, 0x00, 0x85, 0x01, 0x01, 0x00};
const Bytes kSelectCapabilities = {0x00, 0xA4, 0x00, 0x0C, 0x02, 0xE1, 0x03};
const Bytes kSelectMessage = {0x00, 0xA4, 0x00, 0x0C, 0x02, 0xE1, 0x04};

Bytes ReadBinary(std::size_t offset, std::uint8_t length) {
    return {0x00, 0xB0, static_cast<std::uint8_t>(offset >> 8), static_cast<std::uint8_t>(offset),
            length};
}

TEST(NdefTagTest, Type4ServesTheCapabilityContainerAndTheMessageInChunksOfMle) {
    const std::string text = "Grüße — 東京 #42, and more than one read's worth of it";
    ContactlessCard card(kUid, ContactlessCard::Answer::kUid,
                         NdefTag(NdefTag::Type::kType4, Text(text), kUid));
    EXPECT_EQ(card.Atr(), (Bytes{0x3B, 0x80, 0x80, 0x01, 0x01}));
    EXPECT_EQ(card.Respond({0xFF, 0xCA, 0x00, 0x00, 0x00}), Join({kUid, kOk}));
    EXPECT_EQ(card.Respond(kSelectApplication), kOk);
    EXPECT_EQ(card.Respond(kSelectCapabilities), kOk);
    // Length 15, mapping 2.0, MLe 59, MLc 52, file E104 of 1024 bytes, readable, read-only.
    EXPECT_EQ(card.Respond(ReadBinary(0, 0x0F)),
              (Bytes{0x00, 0x0F, 0x20, 0x00, 0x3B, 0x00, 0x34, 0x04, 0x06, 0xE1, 0x04, 0x04, 0x00,
                     0x00, 0xFF, 0x90, 0x00}));
    EXPECT_EQ(card.Respond(kSelectMessage), kOk);
    const Bytes message = NdefMessage(Text(text));
    ASSERT_GT(message.size(), 0x3Bu);
    EXPECT_EQ(card.Respond(ReadBinary(0, 2)),
              (Bytes{0x00, static_cast<std::uint8_t>(message.size()), 0x90, 0x00}));
    Bytes read;
    while (read.size() < message.size()) {
        const auto chunk =
            static_cast<std::uint8_t>(std::min<std::size_t>(0x3B, message.size() - read.size()));
        const auto answer = card.Respond(ReadBinary(2 + read.size(), chunk));
        ASSERT_TRUE(answer.has_value());
        ASSERT_EQ(Bytes(answer->end() - 2, answer->end()), kOk);
        read.insert(read.end(), answer->begin(), answer->end() - 2);
    }
    EXPECT_EQ(read, message);
    // More than MLe at once is refused; so is a read past the file, and the end gives a warning.
    EXPECT_EQ(card.Respond(ReadBinary(2, 0x3C)), (Bytes{0x67, 0x00}));
    EXPECT_EQ(card.Respond(ReadBinary(1024, 1)), (Bytes{0x6B, 0x00}));
    EXPECT_EQ(card.Respond(ReadBinary(1023, 2)), (Bytes{0x00, 0x62, 0x82}));
    // A Type 4 tag does not answer the Type 2 read.
    EXPECT_EQ(card.Respond({0xFF, 0xB0, 0x00, 0x04, 0x10}), (Bytes{0x6D, 0x00}));
}

TEST(NdefTagTest, Type4RefusesWhatIsNotSelectedOrNotThere) {
    NdefTag tag(NdefTag::Type::kType4, Uri("https://example.com"), kUid);
    EXPECT_EQ(tag.Respond(ReadBinary(0, 2)), (Bytes{0x69, 0x86}));
    EXPECT_EQ(tag.Respond(kSelectCapabilities), (Bytes{0x6A, 0x82}));
    EXPECT_EQ(
        tag.Respond({0x00, 0xA4, 0x04, 0x00, 0x07, 0xA0, 0x00, 0x00, 0x00, 0x03, 0x10, 0x10, 0x00}),
        (Bytes{0x6A, 0x82}));
    EXPECT_EQ(tag.Respond({0x00, 0xA4, 0x04, 0x00, 0x07, 0xD2}), (Bytes{0x67, 0x00}));
    EXPECT_EQ(tag.Respond(kSelectApplication), kOk);
    EXPECT_EQ(tag.Respond({0x00, 0xA4, 0x00, 0x0C, 0x02, 0xE1, 0x05}), (Bytes{0x6A, 0x82}));
    EXPECT_EQ(tag.Respond({0x00, 0xCA, 0x00, 0x00, 0x00}), (Bytes{0x6D, 0x00}));
    // A damaged NLEN claims more than the file holds after it.
    NdefTag damaged(NdefTag::Type::kType4, Text("hi", Fault::kLength), kUid);
    damaged.Respond(kSelectApplication);
    damaged.Respond(kSelectMessage);
    EXPECT_EQ(damaged.Respond(ReadBinary(0, 2)), (Bytes{0x03, 0xFF, 0x90, 0x00}));
}

TEST(NdefTagTest, ContentThatCannotBeWrittenIsNamed) {
    EXPECT_EQ(NdefProblem(Text(std::string(481, 'x')), NdefTag::Type::kType2), std::nullopt);
    EXPECT_NE(NdefProblem(Text(std::string(482, 'x')), NdefTag::Type::kType2), std::nullopt);
    EXPECT_EQ(NdefProblem(Text(std::string(482, 'x')), NdefTag::Type::kType4), std::nullopt);
    EXPECT_NE(NdefProblem(Text("hi", Fault::kNoTerminator), NdefTag::Type::kType4), std::nullopt);
    NdefContent language = Text("hi");
    language.language = std::string(64, 'a');
    EXPECT_NE(NdefProblem(language, NdefTag::Type::kType2), std::nullopt);
}

}  // namespace
}  // namespace lk
