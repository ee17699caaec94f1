/*
 * Checks the way from a tag's memory or files to the bytes of its NDEF message, without parsing
 * the records. FindType2Message is given whole memory images and walks their TLVs with no card
 * involved. ReadNdefMessage runs against a simulated card whose responder answers each command,
 * and the log of transmitted commands shows how much was read and in which order. Both return the
 * same result: whether a message was found, its bytes, and a fault that is empty on success.
 */
#include "reader/ndef_tag.h"

#include <gtest/gtest.h>

#include "platform/sim/sim_nfc_tags.h"
#include "platform/sim/sim_smart_card.h"
#include "tests/reader/ndef_samples.h"

namespace lk {
namespace {

// 12 bytes: four of header, the status byte, two of language and five of text. With its two TLV
// bytes it takes 14, a size the page and area limits below depend on.
const Bytes kHello = TextRecord("en", "Hello");
// A lock control TLV as NTAG21x carry it before the message when written by some apps.
const Bytes kLockControl = {0x01, 0x03, 0xA0, 0x0C, 0x34};

TEST(Type2Walk, FindsTheMessageOnEveryNtagModel) {
    struct Case {
        const char* name;
        NtagModel model;
        Bytes data;
        Bytes message;
    };
    // 307 bytes in all, so NdefTlv writes the length as FF 01 33. That is more than the 144-byte
    // data area of an NTAG213 but fits the 496 bytes of an NTAG215.
    const Bytes longMessage = TextRecord("en", std::string(300, 'x'));
    // A NULL TLV is a single byte without a length, while the lock control TLV is passed over by
    // its length, 2 + 3 bytes. Without a terminator the message must still be returned, as its own
    // length ends it.
    const Case cases[] = {
        {"terminated", kNtag213, Concat({NdefTlv(kHello), {0xFE}}), kHello},
        {"after NULL TLVs", kNtag213, Concat({{0x00, 0x00}, NdefTlv(kHello), {0xFE}}), kHello},
        {"after a lock control TLV", kNtag215, Concat({kLockControl, NdefTlv(kHello), {0xFE}}),
         kHello},
        // A long record is no short record: the 3-byte TLV length and the SR bit cleared.
        {"3-byte length", kNtag215, Concat({NdefTlv(longMessage), {0xFE}}), longMessage},
        {"no terminator", kNtag216, NdefTlv(kHello), kHello},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model.name) + ", " + c.name);
        const NdefMessageRead read = FindType2Message(NtagMemory(c.model, c.data));
        EXPECT_EQ(read.fault, "");
        EXPECT_TRUE(read.found);
        EXPECT_EQ(read.message, c.message);
    }
}

TEST(Type2Walk, AnEmptyOrUnwrittenTagHoldsNoMessage) {
    struct Case {
        const char* name;
        Bytes data;
        bool found;
    };
    // An NDEF TLV of length 0 counts as found, though its message is empty. Behind a leading
    // terminator the bytes 03 05 must not be taken for a TLV. With no data at all the walk runs
    // over zeros to the end of the area, which is no fault.
    const Case cases[] = {
        {"factory state (empty NDEF TLV)", {0x03, 0x00, 0xFE}, true},
        {"terminator first", {0xFE, 0x03, 0x05}, false},
        {"only NULL TLVs", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NdefMessageRead read = FindType2Message(NtagMemory(kNtag213, c.data));
        EXPECT_EQ(read.fault, "");
        EXPECT_EQ(read.found, c.found);
        EXPECT_TRUE(read.message.empty());
    }
}

TEST(Type2Walk, WhatTheCapabilityContainerOrALengthForbidsIsAFault) {
    struct Case {
        const char* name;
        Bytes cc;
        Bytes data;
        const char* fault;
    };
    const Bytes good = Concat({NdefTlv(kHello), {0xFE}});
    // The third CC byte times 8 is the size of the data area: 12 hex gives 144 bytes, 01 gives 8,
    // too few for the 14 of kHello's TLV. In the last case five NULL TLVs and 03 FF 01 fill those
    // 8 bytes exactly, so the second length byte would lie outside the area although the memory
    // goes on.
    const Case cases[] = {
        {"not formatted", {0x00, 0x00, 0x00, 0x00}, good, "not formatted for NDEF"},
        {"version 2", {0xE1, 0x20, 0x12, 0x00}, good, "version 2.0, not 1.x"},
        {"read protected", {0xE1, 0x10, 0x12, 0x80}, good, "without a key (read access 80)"},
        // The NTAG213's data area is 144 bytes: a TLV of 200 reaches past it.
        {"beyond the data area",
         {0xE1, 0x10, 0x12, 0x00},
         Concat({{0x03, 0xC8}, kHello}),
         "200 bytes long, beyond the data area of 144 bytes"},
        // A CC that declares a tiny area bounds the walk, whatever memory follows.
        {"beyond a small declared area",
         {0xE1, 0x10, 0x01, 0x00},
         good,
         "beyond the data area of 8 bytes"},
        {"3-byte length cut off",
         {0xE1, 0x10, 0x01, 0x00},
         {0, 0, 0, 0, 0, 0x03, 0xFF, 0x01},
         "has no length"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes memory = NtagMemory(kNtag213, c.data);
        // NtagMemory always writes a valid CC, so the case's own replaces it at byte 12, the start
        // of page 3.
        std::copy(c.cc.begin(), c.cc.end(), memory.begin() + 12);
        const NdefMessageRead read = FindType2Message(memory);
        EXPECT_FALSE(read.found);
        EXPECT_TRUE(read.message.empty());
        EXPECT_NE(read.fault.find(c.fault), std::string::npos) << read.fault;
    }
}

class NdefTagTest : public ::testing::Test {
protected:
    // The context is checked with EXPECT_EQ because the ASSERT macros return from the function and
    // cannot be used in a constructor.
    NdefTagTest() {
        card.SetWaitsBlock(false);
        card.StartService();
        card.PlugIn(kReader);
        card.Present(kReader, {0x04, 0x52, 0x6A, 0x8A, 0x3C, 0x21, 0x80, 0x90, 0x00});
        EXPECT_EQ(card.EstablishContext(&context), scard::kSuccess);
    }

    // Connects anew on each call and passes on the protocol that Connect reported, as
    // ReadNdefMessage needs it along with the handle.
    NdefMessageRead Read() {
        ScardCard handle = 0;
        std::uint32_t protocol = 0;
        EXPECT_EQ(card.Connect(context, kReader, scard::kShareShared,
                               scard::kProtocolT0 | scard::kProtocolT1, &handle, &protocol),
                  scard::kSuccess);
        return ReadNdefMessage(card, handle, protocol);
    }

    // The log also holds calls other than transmits. Searching backwards from position 0 matches
    // only at the start, and the 9 characters of the prefix are then cut off, leaving the
    // command's hex bytes.
    std::vector<std::string> Transmits() const {
        std::vector<std::string> transmits;
        for (const std::string& call : card.CardCalls()) {
            if (call.rfind("transmit ", 0) == 0) {
                transmits.push_back(call.substr(9));
            }
        }
        return transmits;
    }

    static constexpr const char* kReader = "ACS ACR1252 1S CL Reader PICC 00 00";
    SimSmartCard card;
    ScardContext context = 0;
};

TEST_F(NdefTagTest, AType2TagIsReadOnlyAsFarAsItsMessage) {
    // A read of 10 hex bytes covers four pages. From page 3 it brings the CC and 12 data bytes;
    // the TLV takes 14, so the last two need the read from page 7, and none may follow at page 11.
    card.Answer(kReader, Type2Tag(NtagMemory(kNtag216, Concat({NdefTlv(kHello), {0xFE}}))));
    const NdefMessageRead read = Read();
    EXPECT_EQ(read.fault, "");
    EXPECT_EQ(read.message, kHello);
    // The CC in page 3 and pages 4 to 7 come in the first read; the message ends in page 7.
    EXPECT_EQ(Transmits(), (std::vector<std::string>{"FF B0 00 03 10", "FF B0 00 07 10"}));
}

TEST_F(NdefTagTest, AType4TagIsReadInChunksNoLongerThanItsMle) {
    // 66 bytes in UTF-8, so chunks of at most 32 need three reads or more.
    const Bytes message = TextRecord("de", "Grüße — 東京 " + std::string(40, '#'));
    Type4Files files;
    files.mle = 0x20;
    files.ndefFile = Concat({{0x00, static_cast<std::uint8_t>(message.size())}, message});
    files.capabilityContainer = Type4CapabilityContainer(files, 0x0100);
    card.Answer(kReader, Type4Tag(files));
    const NdefMessageRead read = Read();
    EXPECT_EQ(read.fault, "");
    EXPECT_EQ(read.message, message);
    const std::vector<std::string> sent = Transmits();
    ASSERT_GE(sent.size(), 8U);
    // The Type 2 read of page 3 is tried first. Then come the selection of the NDEF application,
    // file E103 with its 15 bytes of CC, file E104 with its two length bytes, and the message from
    // offset 2 on.
    EXPECT_EQ(sent[0], "FF B0 00 03 10");
    EXPECT_EQ(sent[1], "00 A4 04 00 07 D2 76 00 00 85 01 01 00");
    EXPECT_EQ(sent[2], "00 A4 00 0C 02 E1 03");
    EXPECT_EQ(sent[3], "00 B0 00 00 0F");
    EXPECT_EQ(sent[4], "00 A4 00 0C 02 E1 04");
    EXPECT_EQ(sent[5], "00 B0 00 00 02");
    EXPECT_EQ(sent[6], "00 B0 00 02 20");
    EXPECT_EQ(sent.back().substr(0, 8), "00 B0 00");
}

TEST_F(NdefTagTest, AType4FaultOrACardTakenAwayGivesNoPartOfTheMessage) {
    const Bytes message = TextRecord("en", std::string(100, 'a'));
    struct Case {
        const char* name;
        std::uint16_t maxSize;
        std::size_t nlen;
        int commandsBeforeRemoval;
        const char* fault;
    };
    // The message has 107 bytes: more than a file of 64, and 20 fewer than the third case claims.
    // In the order shown above the seventh command is the first to fetch message bytes, hence the
    // 7.
    const Case cases[] = {
        {"taken away mid-message", 0x0200, message.size(), 7, "taken away while its NDEF"},
        {"NLEN beyond the file", 0x0040, message.size(), -1, "beyond its file of 64 bytes"},
        {"NLEN beyond the data", 0x0200, message.size() + 20, -1, "bytes of its NDEF message"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Type4Files files;
        files.ndefFile = Concat({{0x00, static_cast<std::uint8_t>(c.nlen)}, message});
        files.capabilityContainer = Type4CapabilityContainer(files, c.maxSize);
        files.commandsBeforeRemoval = c.commandsBeforeRemoval;
        // The card is presented again for each case, since the first case ends with it taken away.
        card.Present(kReader, {0x04, 0x01, 0x02, 0x03, 0x90, 0x00});
        card.Answer(kReader, Type4Tag(files));
        const NdefMessageRead read = Read();
        EXPECT_TRUE(read.message.empty());
        EXPECT_NE(read.fault.find(c.fault), std::string::npos) << read.fault;
    }
}

TEST_F(NdefTagTest, ACardOfNeitherTypeOrAType2TagTakenAwayGivesAFault) {
    // No responder has been set yet, so this check has to come before the call of Answer below.
    EXPECT_EQ(Read().fault, "the card is neither an NFC Forum Type 2 nor a Type 4 tag");

    // The TLV is 69 bytes long and is read from pages 3, 7 and 11. The third read fails, so the 28
    // data bytes already received must not be returned.
    const Bytes memory =
        NtagMemory(kNtag215, Concat({NdefTlv(TextRecord("en", std::string(60, 'z'))), {0xFE}}));
    int reads = 0;
    const SimSmartCard::Responder tag = Type2Tag(memory);
    // Captures reads and tag by reference, so both must outlive the Read below. An empty optional
    // stands for a card that is gone.
    card.Answer(kReader, [&](std::span<const std::uint8_t> command) {
        return ++reads == 3 ? std::nullopt : tag(command);
    });
    const NdefMessageRead read = Read();
    EXPECT_TRUE(read.message.empty());
    EXPECT_FALSE(read.found);
    EXPECT_EQ(read.fault, "the card was taken away while its page 11 was read");
}

}  // namespace
}  // namespace lk
