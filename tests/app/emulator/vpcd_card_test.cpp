#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/emulator/contactless_card.h"
#include "app/emulator/vpcd_session.h"

namespace lk {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Answer = ContactlessCard::Answer;

const Bytes kUltralight = {0x04, 0xA2, 0x24, 0x5A, 0x3C, 0x5D, 0x80};
const Bytes kGetUid = {0xFF, 0xCA, 0x00, 0x00, 0x00};

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes joined;
    for (const Bytes& part : parts) {
        for (const std::uint8_t byte : part) {
            joined.push_back(byte);
        }
    }
    return joined;
}

Bytes Framed(const Bytes& payload) {
    return Join({{static_cast<std::uint8_t>(payload.size() >> 8),
                  static_cast<std::uint8_t>(payload.size() & 0xFF)},
                 payload});
}

TEST(ContactlessCardTest, AtrIsTheStorageCardAtrOfItsKindWithItsCheckByte) {
    // The ATRs readers give these cards, check byte last.
    EXPECT_EQ(ContactlessCard(kUltralight).Atr(),
              (Bytes{0x3B, 0x8F, 0x80, 0x01, 0x80, 0x4F, 0x0C, 0xA0, 0x00, 0x00,
                     0x03, 0x06, 0x03, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x68}));
    EXPECT_EQ(ContactlessCard({0xDE, 0xAD, 0xBE, 0xEF}).Atr(),
              (Bytes{0x3B, 0x8F, 0x80, 0x01, 0x80, 0x4F, 0x0C, 0xA0, 0x00, 0x00,
                     0x03, 0x06, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x6A}));
}

TEST(ContactlessCardTest, AnswersGetDataWithTheUidInTheOrderItHasIt) {
    ContactlessCard card(kUltralight);
    EXPECT_EQ(card.Respond(kGetUid), Join({kUltralight, {0x90, 0x00}}));
    // An exact Le is as good as 00; a short one is told the length, a long one gets a warning.
    EXPECT_EQ(card.Respond({0xFF, 0xCA, 0x00, 0x00, 0x07}), Join({kUltralight, {0x90, 0x00}}));
    EXPECT_EQ(card.Respond({0xFF, 0xCA, 0x00, 0x00, 0x04}), (Bytes{0x6C, 0x07}));
    EXPECT_EQ(card.Respond({0xFF, 0xCA, 0x00, 0x00, 0x0A}), Join({kUltralight, {0x62, 0x82}}));
}

TEST(ContactlessCardTest, OtherCommandsGetTheStatusAReaderGives) {
    ContactlessCard card(kUltralight);
    const struct {
        Bytes command;
        Bytes status;
    } cases[] = {
        {{0xFF, 0xCA, 0x01, 0x00, 0x00}, {0x6A, 0x81}},  // the ATS: a storage card has none
        {{0xFF, 0xCA, 0x02, 0x00, 0x00}, {0x6B, 0x00}},
        {{0xFF, 0xB0, 0x00, 0x04, 0x10}, {0x6D, 0x00}},
        {{0x00, 0xA4, 0x04, 0x00, 0x00}, {0x6E, 0x00}},
        {{0xFF, 0xCA, 0x00}, {0x67, 0x00}},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(card.Respond(entry.command), entry.status);
    }
}

TEST(ContactlessCardTest, MisbehavingAnswersToGetData) {
    const struct {
        const char* name;
        Bytes response;
    } cases[] = {
        {"6282", Join({kUltralight, {0x62, 0x82}})},
        {"6C", {0x6C, 0x07}},
        {"6300", {0x63, 0x00}},
        {"6a81", {0x6A, 0x81}},
        {"short", {0x04, 0xA2, 0x24, 0x90, 0x00}},
        {"long", Join({kUltralight, {0x07, 0x08, 0x09, 0x0A, 0x90, 0x00}})},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        const auto answer = AnswerNamed(entry.name);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(ContactlessCard(kUltralight, *answer).Respond(kGetUid), entry.response);
    }
    EXPECT_EQ(ContactlessCard(kUltralight, Answer::kVanish).Respond(kGetUid), std::nullopt);
    EXPECT_EQ(AnswerNamed("9000"), std::nullopt);
}

TEST(VpcdSessionTest, ServesAReadAsVpcdFramesItAcrossPieces) {
    VpcdSession session{ContactlessCard(kUltralight)};
    const Bytes stream = Join({Framed({0x01}), Framed({0x04}), Framed(kGetUid), Framed({0x00})});
    // One byte at a time: no request may be served before all of it has come.
    std::vector<VpcdSession::Event> events;
    for (const std::uint8_t byte : stream) {
        for (const auto event : session.Receive(&byte, 1)) {
            events.push_back(event);
        }
    }
    EXPECT_EQ(events, (std::vector{VpcdSession::Event::kPowerOn, VpcdSession::Event::kCommand,
                                   VpcdSession::Event::kPowerOff}));
    EXPECT_EQ(session.TakeOutput(), Join({Framed(ContactlessCard(kUltralight).Atr()),
                                          Framed(Join({kUltralight, {0x90, 0x00}}))}));
    EXPECT_TRUE(session.TakeOutput().empty());
}

TEST(VpcdSessionTest, ControlBytesWithoutAnAnswerAndAResetAnswerNothing) {
    VpcdSession session{ContactlessCard(kUltralight)};
    const Bytes stream = Join({Framed({0x02}), Framed({0x07})});
    EXPECT_EQ(session.Receive(stream.data(), stream.size()),
              std::vector{VpcdSession::Event::kReset});
    EXPECT_TRUE(session.TakeOutput().empty());
}

TEST(VpcdSessionTest, AVanishingCardAnswersNothingFromItsReadOn) {
    VpcdSession session{ContactlessCard(kUltralight, Answer::kVanish)};
    const Bytes stream = Join({Framed({0x04}), Framed(kGetUid), Framed({0x04})});
    EXPECT_EQ(session.Receive(stream.data(), stream.size()),
              (std::vector{VpcdSession::Event::kCommand, VpcdSession::Event::kVanished}));
    EXPECT_TRUE(session.Vanished());
    EXPECT_EQ(session.TakeOutput(), Framed(ContactlessCard(kUltralight).Atr()));
}

}  // namespace
}  // namespace lk
