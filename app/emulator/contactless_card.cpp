#include "app/emulator/contactless_card.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace lk {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kReaderClass = 0xFF;
constexpr std::uint8_t kGetData = 0xCA;

Bytes WithStatus(Bytes data, std::uint8_t sw1, std::uint8_t sw2) {
    data.push_back(sw1);
    data.push_back(sw2);
    return data;
}

}  // namespace

ContactlessCard::ContactlessCard(std::vector<std::uint8_t> uid, Answer answer,
                                 std::optional<NdefTag> ndef)
    : uid_(std::move(uid)), answer_(answer), ndef_(std::move(ndef)) {}

std::vector<std::uint8_t> ContactlessCard::Atr() const {
    if (ndef_ && ndef_->TagType() == NdefTag::Type::kType4) {
        // TS, T0 (TD1 follows, no historical bytes), TD1 (T=0, TD2 follows), TD2 (T=1), TCK.
        return {0x3B, 0x80, 0x80, 0x01, 0x01};
    }
    const std::uint8_t cardName = uid_.size() == 4 ? 0x01 : 0x03;
    // TS, T0 (TD1 follows, 15 historical bytes), TD1 (T=0, TD2 follows), TD2 (T=1); then a
    // category indicator, the application identifier (PC/SC's RID, the storage-card PIX:
    // ISO 14443-A part 3 and the card name) and four bytes for future use.
    Bytes atr = {0x3B, 0x8F, 0x80, 0x01, 0x80,     0x4F, 0x0C, 0xA0, 0x00, 0x00,
                 0x03, 0x06, 0x03, 0x00, cardName, 0x00, 0x00, 0x00, 0x00};
    std::uint8_t check = 0;
    for (std::size_t i = 1; i < atr.size(); ++i) {
        check ^= atr[i];
    }
    atr.push_back(check);
    return atr;
}

std::optional<std::vector<std::uint8_t>> ContactlessCard::Respond(
    const std::vector<std::uint8_t>& command) {
    if (ndef_) {
        if (auto response = ndef_->Respond(command)) {
            return response;
        }
    }
    if (command.size() < 4) {
        return WithStatus({}, 0x67, 0x00);
    }
    if (command[0] != kReaderClass) {
        return WithStatus({}, 0x6E, 0x00);
    }
    if (command[1] != kGetData) {
        return WithStatus({}, 0x6D, 0x00);
    }
    // P1 01 asks for the historical bytes of an ISO 14443-4 card's ATS; a storage card has none.
    if (command[2] == 0x01 && command[3] == 0x00) {
        return WithStatus({}, 0x6A, 0x81);
    }
    if (command[2] != 0x00 || command[3] != 0x00) {
        return WithStatus({}, 0x6B, 0x00);
    }
    const auto uidLength = static_cast<std::uint8_t>(uid_.size());
    switch (answer_) {
        case Answer::kUid:
            break;
        case Answer::kWarning:
            return WithStatus(uid_, 0x62, 0x82);
        case Answer::kWrongLength:
            return WithStatus({}, 0x6C, uidLength);
        case Answer::kFailed:
            return WithStatus({}, 0x63, 0x00);
        case Answer::kNotSupported:
            return WithStatus({}, 0x6A, 0x81);
        case Answer::kShort:
            return WithStatus(
                Bytes(uid_.begin(), uid_.begin() + std::min<std::size_t>(3, uid_.size())), 0x90,
                0x00);
        case Answer::kLong: {
            Bytes stretched = uid_;
            while (stretched.size() < 11) {
                stretched.push_back(static_cast<std::uint8_t>(stretched.size()));
            }
            return WithStatus(stretched, 0x90, 0x00);
        }
        case Answer::kVanish:
            return std::nullopt;
    }
    // Le 00 asks for the whole UID; a shorter Le is told the right one, a longer one gets the
    // UID with the warning that the data ended early.
    const std::uint8_t le = command.size() >= 5 ? command[4] : 0;
    if (le != 0 && le < uidLength) {
        return WithStatus({}, 0x6C, uidLength);
    }
    if (le != 0 && le > uidLength) {
        return WithStatus(uid_, 0x62, 0x82);
    }
    return WithStatus(uid_, 0x90, 0x00);
}

std::optional<ContactlessCard::Answer> AnswerNamed(const std::string& name) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static const std::array<std::pair<const char*, ContactlessCard::Answer>, 8> kNames = {{
        {"uid", ContactlessCard::Answer::kUid},
        {"6282", ContactlessCard::Answer::kWarning},
        {"6c", ContactlessCard::Answer::kWrongLength},
        {"6300", ContactlessCard::Answer::kFailed},
        {"6a81", ContactlessCard::Answer::kNotSupported},
        {"short", ContactlessCard::Answer::kShort},
        {"long", ContactlessCard::Answer::kLong},
        {"vanish", ContactlessCard::Answer::kVanish},
    }};
    for (const auto& [text, answer] : kNames) {
        if (lower == text) {
            return answer;
        }
    }
    return std::nullopt;
}

}  // namespace lk
