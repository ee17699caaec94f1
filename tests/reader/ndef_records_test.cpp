/*
 * Builds NDEF messages byte by byte and checks what ParseNdefMessage makes of them. Texts and URIs
 * come back in two separate lists beside a fault, which stays the empty string when the message
 * could be read. In the malformed cases a fault leaves both lists empty, even where the first
 * record was good. UriPrefix is also called directly, for the codes that no sample record carries.
 */
#include "reader/ndef_records.h"

#include <gtest/gtest.h>

#include "tests/reader/ndef_samples.h"

namespace lk {
namespace {

TEST(NdefRecords, TextAndUriRecordsAreReadInTheOrderOfTheMessage) {
    // A long record (SR clear, 4-byte payload length) with an ID field, between short ones.
    const Bytes longWithId = {0x09, 0x01, 0x00, 0x00, 0x00, 0x05, 0x02, 'U',
                              'i',  'd',  0x04, 'a',  '.',  'b',  'c'};
    // The last two arguments set MB and ME, so only the first record opens the message and only
    // the last closes it; longWithId has neither bit in its header 09.
    const Bytes message =
        Concat({TextRecord("en", "Part 42", true, false), TextRecord("de", "Teil 42", false, false),
                longWithId,
                // A record of another type in between is passed over.
                WellKnown('S', {0x01, 0x02}, false, false), UriRecord(0x00, "urn:x", false, true)});
    const NdefContent content = ParseNdefMessage(message);
    EXPECT_EQ(content.fault, "");
    EXPECT_EQ(content.texts, (std::vector<NdefText>{{"en", "Part 42"}, {"de", "Teil 42"}}));
    EXPECT_EQ(content.uris, (std::vector<std::string>{"https://a.bc", "urn:x"}));
}

TEST(NdefRecords, TextIsUtf8OrUtf16AndItsLanguageIsSkipped) {
    struct Case {
        const char* name;
        Bytes payload;
        const char* language;
        const char* text;
    };
    // The first payload byte holds the encoding in bit 7 and the length of the language code in
    // its low six bits: 82 is UTF-16 after a two-byte code, 80 is UTF-16 with no code. The pair D8
    // 3D, DE 00 gives 10000 + (3D << 10) + 200 = 1F600 in hex, which is F0 9F 98 80 in UTF-8.
    const Case cases[] = {
        {"UTF-8", Concat({{0x02, 'd', 'e'}, Utf8("Grüße — 東京")}), "de", "Grüße — 東京"},
        {"UTF-16 big-endian by default", {0x82, 'e', 'n', 0x00, 'A', 0x67, 0x71}, "en", "A東"},
        {"UTF-16 with a big-endian mark", {0x80, 0xFE, 0xFF, 0x00, 'B'}, "", "B"},
        {"UTF-16 with a little-endian mark", {0x80, 0xFF, 0xFE, 'C', 0x00, 0xFC, 0x00}, "", "Cü"},
        {"UTF-16 surrogate pair", {0x80, 0xD8, 0x3D, 0xDE, 0x00}, "", "\xF0\x9F\x98\x80"},
        {"empty text", {0x02, 'e', 'n'}, "en", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NdefContent content = ParseNdefMessage(WellKnown('T', c.payload));
        EXPECT_EQ(content.fault, "");
        ASSERT_EQ(content.texts.size(), 1U);
        EXPECT_EQ(content.texts[0].language, c.language);
        EXPECT_EQ(content.texts[0].text, c.text);
    }
}

TEST(NdefRecords, EveryUriPrefixCodeExpandsAndAnUnknownOneIsRefused) {
    const std::pair<std::uint8_t, const char*> samples[] = {
        {0x00, "x"},        {0x01, "http://www.x"}, {0x04, "https://x"},
        {0x06, "mailto:x"}, {0x1D, "file://x"},     {0x23, "urn:nfc:x"},
    };
    for (const auto& [code, uri] : samples) {
        const NdefContent content = ParseNdefMessage(UriRecord(code, "x"));
        ASSERT_EQ(content.uris.size(), 1U) << content.fault;
        EXPECT_EQ(content.uris[0], uri);
    }
    // The counter is unsigned so that a failure prints a number; a std::uint8_t would be streamed
    // as a character.
    for (unsigned code = 0; code <= 0x23; ++code) {
        EXPECT_NE(UriPrefix(static_cast<std::uint8_t>(code)), nullptr) << code;
    }
    // 24 is the first code past the accepted range, and the fault gives it in hexadecimal.
    const NdefContent unknown = ParseNdefMessage(UriRecord(0x24, "x"));
    EXPECT_TRUE(unknown.uris.empty());
    EXPECT_EQ(unknown.fault, "a URI record on the tag has the unknown prefix code 24");
}

TEST(NdefRecords, AMalformedMessageIsRefusedWhole) {
    struct Case {
        const char* name;
        Bytes message;
        const char* fault;
    };
    // MB is set and ME is not: appended bytes are parsed as record 2, and alone the message lacks
    // its end. Its "ok" must not survive a fault found later.
    const Bytes good = TextRecord("en", "ok", true, false);
    // Each case breaks one rule. Header 31 has the chunk flag, 51 lacks MB, and D9 announces an ID
    // field but stops before the lengths. The length FFFFFFFF would wrap a 32-bit sum of offset
    // and length. UTF-8 positions count from 1 after the status byte and language, so C0 behind
    // 'a' is byte 2.
    const Case cases[] = {
        {"chunked", Concat({good, {0x31, 0x01, 0x01, 'T', 0x00}}),
         "record 2 on the tag is chunked"},
        {"no message begin", {0x51, 0x01, 0x01, 'T', 0x00}, "does not begin with a record"},
        {"begins again", Concat({good, TextRecord("en", "x")}), "begins again in record 2"},
        {"no message end", good, "ends without its last record"},
        {"payload beyond the message", {0xD1, 0x01, 0x09, 'T', 0x00}, "longer than the message"},
        {"long length beyond",
         {0xC1, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 'T'},
         "longer than the message"},
        {"header cut short", {0xD9, 0x01}, "record 1 on the tag is cut short"},
        {"bytes after the end", Concat({TextRecord("en", "x"), {0x00}}), "goes on after"},
        {"language longer than the record", WellKnown('T', {0x05, 'e'}), "language code"},
        {"overlong UTF-8", WellKnown('T', {0x00, 'a', 0xC0, 0xAF}), "not valid UTF-8 (byte 2)"},
        {"UTF-8 surrogate", WellKnown('T', {0x00, 0xED, 0xA0, 0x80}), "not valid UTF-8 (byte 1)"},
        {"UTF-8 cut off", WellKnown('T', {0x00, 0xE6, 0x9D}), "not valid UTF-8"},
        {"beyond U+10FFFF", WellKnown('T', {0x00, 0xF4, 0x90, 0x80, 0x80}), "not valid UTF-8"},
        {"odd UTF-16", WellKnown('T', {0x80, 0x00, 'a', 0x00}), "odd number of bytes"},
        {"lone surrogate", WellKnown('T', {0x80, 0xDC, 0x00, 0x00, 'a'}), "lone surrogate"},
        {"bad UTF-8 in a URI", UriRecord(0x03, "a\xFF"), "URI is not valid UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NdefContent content = ParseNdefMessage(c.message);
        EXPECT_TRUE(content.texts.empty());
        EXPECT_TRUE(content.uris.empty());
        EXPECT_NE(content.fault.find(c.fault), std::string::npos) << content.fault;
    }
}

}  // namespace
}  // namespace lk
