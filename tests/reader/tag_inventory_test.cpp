/*
 * Tests how a tag ID gets from a reader answer into g_strTagId. ScanForTagId looks in the shared
 * g_rxBuffer for an ID, StoreTagId puts its character pairs in reverse order into g_strTagId, and
 * ReadTagId runs both behind the frames it writes. The scan and store tests set up their input by
 * hand, while the ReadTagIdTest cases talk to emulated firmware over an opened link. ReadTagId
 * starts pass 2 only if pass 1 captured nothing.
 */
#include "reader/tag_inventory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "reader/command_frames.h"
#include "reader/link_io.h"
#include "reader/link_receive.h"
#include "reader_fixture.h"

namespace {

using lk::ReaderFirmware;
using lk::StatusEntry;

struct ScanCase {
    const char* name;
    std::string answer;
    // A found ID comes back with one blank in front that is not in the answer; StoreTagId is given
    // its input in the same form. The value is nullopt if the scan finds nothing.
    std::optional<std::string> id;
};

// A collection that fails does not end the scan: in "short first" the 5 characters are rejected
// and the next bracket still yields ABCDEFGH.
TEST(TagScan, FindsTheFirstIdOf6To35CharactersBetweenBracketAndComma) {
    const std::string a30(30, 'A');
    // In "bracket inside a failed collection" the 30 A's, the inner bracket and the 9 C's make 40
    // characters, which is over 35. The inner bracket does not start a collection of its own, or
    // the C's would be found. The "control bytes" answer has 6 bytes before the comma, so it fails
    // by content and not by length; its explicit size of 14 keeps the zero byte from cutting the
    // string short. Blank to tilde is accepted, while tab, DEL and bytes above ASCII are not.
    const ScanCase cases[] = {
        {"5 characters", "[12345,5C]\r\n>", std::nullopt},
        {"6 characters", "[123456,5C]\r\n>", " 123456"},
        {"35 characters", "[" + std::string(35, 'B') + ",5C]>", " " + std::string(35, 'B')},
        {"36 characters", "[" + std::string(36, 'B') + ",5C]>", std::nullopt},
        {"first of two", "[11111111,1]\r\n[22222222,2]\r\n>", " 11111111"},
        {"short first", "[12345,1]\r\n[ABCDEFGH,2]\r\n>", " ABCDEFGH"},
        {"text ahead", "Inventory request.\r\n[E0040100,5C]\r\n>", " E0040100"},
        {"empty brackets", "[,]>", std::nullopt},
        {"no comma", "[0123456789ABCDEF]\r\n>", std::nullopt},
        {"bracket last", "Inventory request.\r\n[", std::nullopt},
        {"bracket inside a failed collection", "[" + a30 + "[CCCCCCCCC,1]\r\n>", std::nullopt},
        {"no bracket", "0123456789ABCDEF,\r\n>", std::nullopt},
        {"control bytes", std::string("[\x01\x17\x13\x1B\x00\xCC,5C]\r\n>", 14), std::nullopt},
        {"one tab", "[E00401\t0,5C]\r\n>", std::nullopt},
        {"DEL", "[E004010\x7F,5C]\r\n>", std::nullopt},
        {"above ASCII",
         "[E004\xE9"
         "010,5C]\r\n>",
         std::nullopt},
        {"control bytes, then an ID", "[\x1B\x1B\x1B\x1B\x1B\x1B,1]\r\n[E0040100,2]\r\n>",
         " E0040100"},
        {"printable ASCII", "[ ~!Az09{<>},5C]>", "  ~!Az09{<>}"},
    };
    for (const ScanCase& scan : cases) {
        SCOPED_TRACE(scan.name);
        LoadAnswer(scan.answer);
        EXPECT_EQ(ScanForTagId(static_cast<lk::DWORD>(scan.answer.size())), scan.id);
    }
}

TEST(TagScan, OnlyABracketWithinTheAnswerStartsAnIdButItsCollectionMayRunOn) {
    // The bracket is at index 2. A count of 2 covers only "xx", while a count of 3 just includes
    // the bracket, and the ID is then collected from beyond the count.
    LoadAnswer("xx[12345678,]");
    EXPECT_EQ(ScanForTagId(2), std::nullopt);
    EXPECT_EQ(ScanForTagId(3), " 12345678");
}

TEST(TagScan, ACollectionThatReachesTheEndOfTheBufferFails) {
    g_rxBuffer.fill('A');
    // No comma follows this bracket, so the collection runs out of buffer without a result.
    g_rxBuffer[2985] = '[';
    EXPECT_EQ(ScanForTagId(kMaxPromptAnswer), std::nullopt);

    g_rxBuffer.fill('A');
    g_rxBuffer[2980] = '[';
    // The comma sits in the last place a collection can still use: indexes 2981 to 2998 hold the
    // 18 characters expected.
    g_rxBuffer[2999] = ',';
    EXPECT_EQ(ScanForTagId(kMaxPromptAnswer), " " + std::string(18, 'A'));
}

// The leading blank is dropped, at most `width` characters are kept, and their pairs are written
// last to first with each pair left as it is. " ABCDEFG" splits into AB, CD, EF and a lone G,
// which gives GEFCDAB. An ID shorter than the width is used whole, without padding.
TEST(TagStore, ReversesThePairsOfTheFirstWidthCharacters) {
    const struct {
        std::string collected;
        std::size_t width;
        std::string stored;
    } cases[] = {
        {" 0123456789ABCDEF", 16, "EFCDAB8967452301"},
        {" 0123456789ABCDEF01234567", 16, "EFCDAB8967452301"},
        {" 00112233445566778899", 20, "99887766554433221100"},
        {" 00112233445566778899AABB", 20, "99887766554433221100"},
        {" 0123456789ABCDEF", 20, "EFCDAB8967452301"},
        {" ABCDEF", 16, "EFCDAB"},
        {" ABCDEFG", 16, "GEFCDAB"},
    };
    for (const auto& store : cases) {
        SCOPED_TRACE(store.collected);
        StoreTagId(store.collected, store.width);
        EXPECT_EQ(g_strTagId, store.stored);
    }
}

class ReadTagIdTest : public ReaderTest {
protected:
    // Filters the driver record down to the frames sent, in order, so that a test can tell which
    // passes ran.
    std::vector<std::string> Writes() const {
        std::vector<std::string> writes;
        for (const lk::DriverCall& call : reader.Calls()) {
            if (call.op == lk::DriverOp::Write) {
                writes.push_back(call.bytes);
            }
        }
        return writes;
    }

    // F0 and F1 are the same in both passes; only the setup and inventory frames differ.
    const std::vector<std::string> pass1Writes_ = {FrameText(kSetupPass1Frame), FrameText(kF0Frame),
                                                   FrameText(kF1Frame),
                                                   FrameText(kInventoryPass1Frame)};
    const std::vector<std::string> bothPassWrites_ = {
        FrameText(kSetupPass1Frame), FrameText(kF0Frame),
        FrameText(kF1Frame),         FrameText(kInventoryPass1Frame),
        FrameText(kSetupPass2Frame), FrameText(kF0Frame),
        FrameText(kF1Frame),         FrameText(kInventoryPass2Frame)};
};

// The answer carries the ID with its pairs reversed, and storing reverses them again, so the
// result reads like the tag's own ID.
TEST_F(ReadTagIdTest, ATagSeenInPass1IsCapturedInItsOwnByteOrder) {
    firmware.SetTags({Tag(ReaderFirmware::kIso15693, "E004010012345678")});
    OpenLink();
    EXPECT_EQ(ReadTagId(), 1);
    EXPECT_EQ(g_strTagId, "E004010012345678");
    EXPECT_EQ(Writes(), pass1Writes_);
    // One repaint goes with a capture in pass 1 and also with no capture at all; a capture in pass
    // 2 makes it two.
    EXPECT_EQ(display.Entries(), std::vector<StatusEntry>{StatusEntry::Repaint()});
    const std::vector<lk::DWORD> sleeps = SleepDurations();
    // The 40 ms pause belongs to the path without a tag, so a capture must not spend it.
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 40), 0);
    EXPECT_TRUE(reader.IsOpen());
}

TEST_F(ReadTagIdTest, ATagSeenOnlyInPass2IsStoredWithWidth20) {
    firmware.SetTags({Tag(ReaderFirmware::kSecondProtocol, "0102030405060708090A")});
    OpenLink();
    EXPECT_EQ(ReadTagId(), 1);
    EXPECT_EQ(g_strTagId, "0102030405060708090A");
    EXPECT_EQ(Writes(), bothPassWrites_);
    EXPECT_EQ(display.Entries(),
              (std::vector<StatusEntry>{StatusEntry::Repaint(), StatusEntry::Repaint()}));
}

// The second-protocol tag is first in the field but answers only in pass 2, which is not reached.
// Between the two ISO 15693 tags, the first one reported wins.
TEST_F(ReadTagIdTest, WithSeveralTagsTheFirstOfTheEarliestPassWins) {
    firmware.SetTags({Tag(ReaderFirmware::kSecondProtocol, "AAAAAAAAAAAAAAAAAAAA"),
                      Tag(ReaderFirmware::kIso15693, "E004010011111111"),
                      Tag(ReaderFirmware::kIso15693, "E004010022222222")});
    OpenLink();
    EXPECT_EQ(ReadTagId(), 1);
    EXPECT_EQ(g_strTagId, "E004010011111111");
}

// The reader reports 0C0B0A090807060504030201. The first 16 characters are 0C0B0A0908070605, and
// reversing their pairs gives 05060708090A0B0C, so the front of the tag's own ID is what gets
// lost.
TEST_F(ReadTagIdTest, ALongPass1IdKeepsOnlyItsFirst16CharactersAsReported) {
    firmware.SetTags({Tag(ReaderFirmware::kIso15693, "0102030405060708090A0B0C")});
    OpenLink();
    EXPECT_EQ(ReadTagId(), 1);
    EXPECT_EQ(g_strTagId, "05060708090A0B0C");
}

// g_strTagId alone does not show whether a tag is present now; a caller has to look at the result.
TEST_F(ReadTagIdTest, WithNoTagTheResultIs0AndTheEarlierIdIsKept) {
    g_strTagId = "E004010012345678";
    OpenLink();
    EXPECT_EQ(ReadTagId(), 0);
    EXPECT_EQ(g_strTagId, "E004010012345678");
    EXPECT_EQ(Writes(), bothPassWrites_);
    EXPECT_EQ(display.Entries(), std::vector<StatusEntry>{StatusEntry::Repaint()});
    // The whole receive buffer is back to its fill byte, so nothing of the last answer is left for
    // a later scan.
    EXPECT_TRUE(std::all_of(g_rxBuffer.begin(), g_rxBuffer.end(),
                            [](lk::BYTE byte) { return byte == kRxFillByte; }));
    EXPECT_TRUE(reader.IsOpen());
}

// The first answer holds a well-formed ID but no prompt, and it is not used: an answer has to be
// complete before its ID counts.
TEST_F(ReadTagIdTest, AFailedPass1AnswerLetsPass2Capture) {
    const struct {
        const char* name;
        std::string answer;
    } cases[] = {
        {"no prompt", "[E004010012345678,5C]\r\n"},
        {"oversized", std::string(4000, '[')},
        {"ID too short", "[E0040,5C]\r\n>"},
        {"garbage", std::string("\x01\xFF\x7F[[[,,,>")},
        {"control bytes", std::string("[\x01\x17\x13\x1B\x00\xCC,5C]\r\n>", 14)},
    };
    for (const auto& pass1 : cases) {
        SCOPED_TRACE(pass1.name);
        firmware.OverrideAnswer(ReaderFirmware::kInventory15693Command, pass1.answer);
        firmware.SetTags({Tag(ReaderFirmware::kSecondProtocol, "0102030405060708090A")});
        // Without this, the ID stored by the previous case would satisfy the comparison below.
        g_strTagId.clear();
        OpenLink();
        EXPECT_EQ(ReadTagId(), 1);
        EXPECT_EQ(g_strTagId, "0102030405060708090A");
        // ReadTagId leaves the module open, and the next case opens it again.
        lk::ReaderDriver().Close(g_hReader);
    }
}

// Draining after the pause also catches bytes that arrive during those 40 ms.
TEST_F(ReadTagIdTest, TheNoTagPauseComesBeforeTheLastDrain) {
    OpenLink();
    ASSERT_EQ(ReadTagId(), 0);
    EXPECT_EQ(SleepDurations().back(), 40u);
    const lk::VirtualClock::SleepRecord pause = clock.Sleeps().back();
    const lk::DriverCall drain = reader.Calls().back();
    EXPECT_EQ(Describe(drain), "status 0");
    // The last status call falls exactly at the end of the pause, which proves the order.
    EXPECT_EQ(drain.atMs, pause.startMs + 40);
}

}  // namespace
