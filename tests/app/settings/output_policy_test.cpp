// The pieces of the output policy: the template, the ID formats, one read per presentation and the
// read log.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/output/id_format.h"
#include "app/output/output_template.h"
#include "app/output/presentation_filter.h"
#include "app/output/read_log.h"
#include "tests/support/scratch_folder.h"

namespace lk {
namespace {

using Piece = CKeystrokeEngine::Piece;

// Turns each piece into a pair of its text and its literal flag, which EXPECT_EQ can compare and
// print as a whole. True marks characters taken from the tag, false marks template text that the
// engine reads as script.
std::vector<std::pair<std::string, bool>> Flat(const std::vector<Piece>& pieces) {
    std::vector<std::pair<std::string, bool>> flat;
    flat.reserve(pieces.size());
    for (const Piece& piece : pieces) {
        flat.emplace_back(piece.text, piece.literal);
    }
    return flat;
}

TEST(OutputTemplate, SplitsScriptAroundTheLiteralId) {
    struct Case {
        std::string text;
        // The expected pieces in typing order. Script text without a placeholder in it stays in
        // one piece, so "<CTRL+ALT>a" is a single entry, but two IDs in a row stay two.
        std::vector<std::pair<std::string, bool>> pieces;
        std::string expanded;
    };
    // Doubled braces stand for one plain brace: "{{{id}}}" reads as "{{", "{id}" and "}}" and
    // gives "{", the ID and "}".
    const Case cases[] = {
        {"{id}\r\n", {{"ID", true}, {"\r\n", false}}, "ID\r\n"},
        {"{id}<TAB>", {{"ID", true}, {"<TAB>", false}}, "ID<TAB>"},
        {"<CTRL+ALT>a{id}<ENTER>",
         {{"<CTRL+ALT>a", false}, {"ID", true}, {"<ENTER>", false}},
         "<CTRL+ALT>aID<ENTER>"},
        {"{id}{id}", {{"ID", true}, {"ID", true}}, "IDID"},
        {"{{{id}}}", {{"{", false}, {"ID", true}, {"}", false}}, "{ID}"},
        // Keywords only as the engine reads them: lower case and spaced texts are plain text.
        {"<b>{id}</b> < 3", {{"<b>", false}, {"ID", true}, {"</b> < 3", false}}, "<b>ID</b> < 3"},
        {"<SHIFT_LOCK>x<SHIFT_UNLOCK>{id}",
         {{"<SHIFT_LOCK>x<SHIFT_UNLOCK>", false}, {"ID", true}},
         "<SHIFT_LOCK>x<SHIFT_UNLOCK>ID"},
        {"<REPEAT 2>{id}<END_REPEAT>",
         {{"<REPEAT 2>", false}, {"ID", true}, {"<END_REPEAT>", false}},
         "<REPEAT 2>ID<END_REPEAT>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const OutputTemplate parsed = OutputTemplate::Parse(c.text);
        EXPECT_EQ(Flat(parsed.Pieces("ID")), c.pieces);
        EXPECT_EQ(parsed.Expanded("ID"), c.expanded);
        EXPECT_EQ(parsed.Text(), c.text);
    }
    // A template that was never parsed is the default one: the ID and then a line end.
    EXPECT_EQ(OutputTemplate().Text(), "{id}\r\n");
}

TEST(OutputTemplate, TagTextAndUriAreLiteralPiecesLikeTheId) {
    const OutputTemplate parsed = OutputTemplate::Parse("{text}<TAB>{uri}<TAB>{id}<ENTER>");
    EXPECT_TRUE(parsed.UsesText());
    EXPECT_TRUE(parsed.UsesUri());
    // The values stand in the order ID, text, URI. The text and the URI contain keyword spellings,
    // and their pieces must stay literal, or the content of a tag could press Enter or Tab.
    const TagValues values{"04A2", "<ENTER>Grüße", "https://x/<TAB>"};
    EXPECT_EQ(Flat(parsed.Pieces(values)),
              (std::vector<std::pair<std::string, bool>>{{"<ENTER>Grüße", true},
                                                         {"<TAB>", false},
                                                         {"https://x/<TAB>", true},
                                                         {"<TAB>", false},
                                                         {"04A2", true},
                                                         {"<ENTER>", false}}));
    // Expanded drops the literal flags, so the first <TAB> in the pair is the URI's own text and
    // the second is the template's key. Pieces is what tells them apart.
    EXPECT_EQ(parsed.Expanded(values), "<ENTER>Grüße<TAB>https://x/<TAB><TAB>04A2<ENTER>");
    // One placeholder of the three is enough; {id} need not be there.
    for (const char* text : {"{text}", "{uri}\r\n"}) {
        EXPECT_NO_THROW(OutputTemplate::Parse(text)) << text;
    }
    EXPECT_FALSE(OutputTemplate().UsesText());
    EXPECT_FALSE(OutputTemplate().UsesUri());
}

TEST(OutputTemplate, RefusesWhatWouldNotTypeAsMeantAndNamesThePosition) {
    struct Case {
        std::string text;
        std::size_t position;
        std::string message;
    };
    // Positions count from 1. For a bad placeholder or keyword it is where that starts: in
    // "{{{id}<TAB" the two braces and "{id}" take six characters, so <TAB is at 7. For a modifier
    // that is still held it is the placeholder that would be typed with it: <CTRL_LOCK> takes 11
    // characters and a is the 12th, so {id} is at 13. A lock outlasts the key after it, whereas
    // <CTRL+ALT>a before {id} parses, because the chord ends with its key.
    const Case cases[] = {
        {"", 1, "has none of {id}, {text} and {uri}"},
        {"<ENTER>", 1, "has none of {id}, {text} and {uri}"},
        {"ab{ID}", 3, "unknown placeholder {ID}"},
        {"{id}{name}", 5, "unknown placeholder {name}"},
        {"{id}{", 5, "'{' is not closed"},
        {"x}{id}", 2, "'}' without '{'"},
        {"{id}<ENTR>", 5, "unknown keyword <ENTR>"},
        {"{{{id}<TAB", 7, "<TAB is not closed"},
        {"{id}<ENTER x", 5, "<ENTER is not closed"},
        {"<CTRL>{id}", 7, "still down where {id} begins"},
        {"<ALT_LOCK>{id}<ALT_UNLOCK>", 11, "still down where {id} begins"},
        {"<CTRL_LOCK>a{id}", 13, "still down where {id} begins"},
        {"{id}<SHIFT>{text}", 12, "still down where {text} begins; release it before the {text}"},
        {"<ALT>{uri}", 6, "still down where {uri} begins"},
        {"{Text}", 1, "the placeholders are {id}, {text} and {uri}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            OutputTemplate::Parse(c.text);
            // Reached only when Parse did not throw; without it a bad template that is accepted
            // would pass unnoticed.
            ADD_FAILURE() << "parsed";
        } catch (const TemplateError& error) {
            EXPECT_EQ(error.Position(), c.position);
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

TEST(IdFormat, EachFormatAndCase) {
    struct Case {
        std::string stored;
        IdFormat format;
        HexCase hexCase;
        std::string typed;
    };
    // As-read swaps whole pairs, counted from the end, and keeps the two characters of a pair in
    // order: "e0a" splits into e and 0a and becomes 0AE. Decimal drops leading zeros, and the
    // values of the 20-character IDs need more than 64 bits, so a 64-bit integer could not hold
    // them.
    const Case cases[] = {
        {"E00401508A3C217F", IdFormat::kStored, HexCase::kUpper, "E00401508A3C217F"},
        {"E00401508A3C217F", IdFormat::kStored, HexCase::kLower, "e00401508a3c217f"},
        {"E00401508A3C217F", IdFormat::kAsRead, HexCase::kUpper, "7F213C8A500104E0"},
        {"e0a", IdFormat::kAsRead, HexCase::kUpper, "0AE"},  // the odd character led
        {"FF", IdFormat::kDecimal, HexCase::kUpper, "255"},
        {"0000", IdFormat::kDecimal, HexCase::kUpper, "0"},
        {"FFFFFFFFFFFFFFFF", IdFormat::kDecimal, HexCase::kUpper, "18446744073709551615"},
        // A pass-2 ID: 80 bits.
        {"FFFFFFFFFFFFFFFFFFFF", IdFormat::kDecimal, HexCase::kUpper, "1208925819614629174706175"},
        {"E00401508A3C217F0102", IdFormat::kDecimal, HexCase::kLower, "1057883973866678405497090"},
        // Noise that is not hexadecimal passes unchanged whatever the format.
        {"AB-CD", IdFormat::kDecimal, HexCase::kLower, "AB-CD"},
        {"xyz", IdFormat::kAsRead, HexCase::kUpper, "xyz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // No source is given here, and the results are those of a module ID: as-read turns the
        // stored order around.
        EXPECT_EQ(FormatId(c.stored, c.format, c.hexCase), c.typed);
    }
}

// A PC/SC UID is kept in the order the reader sent it, so "stored" and "as-read" type it so, while
// the module's stored ID is already turned around; "reversed" turns either one around.
TEST(IdFormat, ReversedFormatsForBothSources) {
    struct Case {
        std::string stored;
        IdFormat format;
        IdSource source;
        HexCase hexCase;
        std::string typed;
    };
    // Worked through: 0x04A23B1C is 77740828, and with its bytes turned around it is 0x1C3BA204,
    // which is 473670148. An ID that is not hexadecimal passes through the reversed decimal format
    // as it is.
    const Case cases[] = {
        {"04A23B1C", IdFormat::kStored, IdSource::kPcsc, HexCase::kUpper, "04A23B1C"},
        {"04A23B1C", IdFormat::kAsRead, IdSource::kPcsc, HexCase::kUpper, "04A23B1C"},
        {"04A23B1C", IdFormat::kReversed, IdSource::kPcsc, HexCase::kLower, "1c3ba204"},
        {"04A23B1C", IdFormat::kDecimal, IdSource::kPcsc, HexCase::kUpper, "77740828"},
        // A MIFARE card's printed number: its UID least significant byte first, read backwards.
        {"04A23B1C", IdFormat::kDecimalReversed, IdSource::kPcsc, HexCase::kUpper, "473670148"},
        {"E00401508A3C217F", IdFormat::kReversed, IdSource::kModule, HexCase::kUpper,
         "7F213C8A500104E0"},
        {"E00401508A3C217F", IdFormat::kDecimalReversed, IdSource::kModule, HexCase::kUpper,
         "9160669681793696992"},
        {"e0a", IdFormat::kReversed, IdSource::kModule, HexCase::kUpper, "0AE"},
        {"AB-CD", IdFormat::kDecimalReversed, IdSource::kPcsc, HexCase::kUpper, "AB-CD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(FormatId(c.stored, c.format, c.hexCase, c.source), c.typed);
    }
}

TEST(PresentationFilter, AHeldTagIsNewOnlyAfterItsAbsence) {
    // One letter per tick: a tag's ID, or '-' for a tick without a tag. '1' marks a typed read.
    struct Case {
        std::int32_t absentTicks;
        std::string ticks;
        std::string typed;
    };
    // In "AA--AA---A" with 3 ticks, the two empty ticks are too few, and the A after them starts
    // the count afresh. The three empty ticks later are enough, so only the first and the last A
    // are typed. In "ABAB" each change of ID is typed without an empty tick between.
    const Case cases[] = {
        {1, "AAAAA", "10000"}, {1, "AA-AA", "10010"}, {3, "AA--AA---A", "1000000001"},
        {1, "ABAB", "1111"},   {2, "A-B-A", "10101"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        // A new filter for each case, since it remembers earlier ticks.
        PresentationFilter filter(c.absentTicks);
        std::string typed;
        for (const char tick : c.ticks) {
            if (tick == '-') {
                filter.TickWithoutTag();
                typed += '0';
            } else {
                // ReadIsNew also records the read, as the same ID gives true and then false, so it
                // is called just once for a tick with a tag.
                typed += filter.ReadIsNew(std::string(1, tick)) ? '1' : '0';
            }
        }
        EXPECT_EQ(typed, c.typed);
    }
}

// Reads in binary mode so that the CR LF line ends are compared byte for byte. A file that cannot
// be opened gives an empty string.
std::string FileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(ReadLog, AppendsWholeLinesUnderOneHeader) {
    const lk::ScratchFolder folder;
    const std::string path = folder.File("reads.csv");
    {
        ReadLog log(path);
        log.Append("2026-01-02T03:04:05.006Z", "E004", "typed");
        // Written at once, not when the log closes: a killed program keeps it.
        EXPECT_EQ(FileText(path), "time,id,outcome\r\n2026-01-02T03:04:05.006Z,E004,typed\r\n");
    }
    {
        // Opening an existing log adds to it without a second header. This ID holds a quote and a
        // comma, so the field is put in quotes and its own quote is doubled: a"b,c becomes
        // "a""b,c".
        ReadLog log(path);
        log.Append("t", "a\"b,c", "suppressed");
    }
    EXPECT_EQ(
        FileText(path),
        "time,id,outcome\r\n2026-01-02T03:04:05.006Z,E004,typed\r\nt,\"a\"\"b,c\",suppressed\r\n");
    // A path that cannot be opened fails in the constructor, not at the first Append.
    EXPECT_THROW(ReadLog("/nonexistent-folder/reads.csv"), ReadLogError);
    // The time changes from run to run, so just the length is checked: 24 characters, down to the
    // milliseconds and the Z.
    EXPECT_EQ(ReadLog::Now().size(), std::string("2026-01-02T03:04:05.006Z").size());
}

}  // namespace
}  // namespace lk
