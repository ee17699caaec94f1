// The reader firmware's frame parser, on frames that are well formed from fields of the input,
// sent whole after a quiet line, and on raw text arriving in pieces at times the input chooses.
// Properties: a well-formed frame of a known command gets exactly the module's own answer to it,
// never the error, and a setup frame selects the protocol of its last parameter byte; whatever
// raw text comes in, everything the module sends is a run of whole answers of its own, and once
// the line has been quiet long enough nothing is left pending.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "platform/sim/reader_firmware.h"

namespace {

using lk::ReaderFirmware;

std::string Hex(const std::vector<lk::BYTE>& bytes) {
    std::string text;
    for (const lk::BYTE byte : bytes) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", byte);
        text += pair;
    }
    return text;
}

// A frame as the link writes it: start byte, length, 00 03 04, command, parameters, 00 00.
std::string WellFormedFrame(lk::BYTE command, const std::vector<lk::BYTE>& parameters) {
    std::vector<lk::BYTE> bytes = {
        0x01, static_cast<lk::BYTE>(parameters.size() + 8), 0x00, 0x03, 0x04, command};
    bytes.insert(bytes.end(), parameters.begin(), parameters.end());
    bytes.push_back(0x00);
    bytes.push_back(0x00);
    return Hex(bytes);
}

bool IsKnownCommand(lk::BYTE command) {
    return command == ReaderFirmware::kProbeCommand || command == ReaderFirmware::kF0Command ||
           command == ReaderFirmware::kF1Command ||
           command == ReaderFirmware::kInventory15693Command ||
           command == ReaderFirmware::kInventorySecondCommand ||
           command == ReaderFirmware::kPostReadCommand;
}

std::string ExpectedAnswer(lk::BYTE command, const std::vector<lk::EmulatedTag>& tags,
                           lk::BYTE protocol) {
    switch (command) {
        case ReaderFirmware::kProbeCommand:
            return ReaderFirmware::ProbeAnswer();
        case ReaderFirmware::kSetupCommand:
            return ReaderFirmware::SetupAnswer();
        case ReaderFirmware::kF0Command:
        case ReaderFirmware::kF1Command:
            return ReaderFirmware::ControlAnswer();
        case ReaderFirmware::kInventory15693Command:
        case ReaderFirmware::kInventorySecondCommand:
            return ReaderFirmware::InventoryAnswer(tags, protocol);
        case ReaderFirmware::kPostReadCommand:
            return ReaderFirmware::PostReadAnswer();
        default:
            return ReaderFirmware::ErrorAnswer();
    }
}

// Whether `bytes` is a run of whole answers from `answers`.
bool IsRunOfAnswers(const std::string& bytes, const std::vector<std::string>& answers) {
    std::vector<bool> reachable(bytes.size() + 1, false);
    reachable[0] = true;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (!reachable[at]) {
            continue;
        }
        for (const std::string& answer : answers) {
            if (!answer.empty() && bytes.compare(at, answer.size(), answer) == 0) {
                reachable[at + answer.size()] = true;
            }
        }
    }
    return reachable[bytes.size()];
}

// Lets the line go quiet until the module has judged every frame and sent every answer.
std::string Settle(ReaderFirmware& firmware, std::uint64_t& nowUs) {
    std::string answers;
    for (int events = 0; const std::optional<std::uint64_t> next = firmware.NextEventUs();
         ++events) {
        // An answer is a few thousand bytes at most, each an event; more means a loop.
        FUZZ_CHECK(events < 100000);
        nowUs = std::max(nowUs, *next);
        answers += firmware.TakeAnswerBytes(nowUs);
    }
    nowUs += ReaderFirmware::kFrameGapUs;
    answers += firmware.TakeAnswerBytes(nowUs);
    FUZZ_CHECK(!firmware.NextEventUs());
    return answers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    ReaderFirmware firmware;
    std::vector<lk::EmulatedTag> tags;
    for (std::uint8_t count = input.Byte() % 3; count > 0; --count) {
        const lk::BYTE protocol =
            input.Flag() ? ReaderFirmware::kIso15693 : ReaderFirmware::kSecondProtocol;
        const std::string id = input.Bytes(input.Byte() % 12);
        tags.push_back({protocol, std::vector<lk::BYTE>(id.begin(), id.end())});
    }
    firmware.SetTags(tags);
    // Every answer the module can give; an inventory answers alike for every protocol no tag
    // is seen under.
    const std::vector<std::string> answers = {
        ReaderFirmware::ProbeAnswer(),
        ReaderFirmware::SetupAnswer(),
        ReaderFirmware::ControlAnswer(),
        ReaderFirmware::PostReadAnswer(),
        ReaderFirmware::ErrorAnswer(),
        ReaderFirmware::InventoryAnswer(tags, ReaderFirmware::kIso15693),
        ReaderFirmware::InventoryAnswer(tags, ReaderFirmware::kSecondProtocol),
        ReaderFirmware::InventoryAnswer(tags, 0),
    };

    std::uint64_t nowUs = 0;
    lk::BYTE protocol = 0;
    while (!input.Empty()) {
        const std::uint8_t kind = input.Byte();
        if ((kind & 1U) != 0) {
            const lk::BYTE command = input.Byte();
            const std::string parameters = input.Bytes(input.Byte() % 8);
            const std::vector<lk::BYTE> fields(parameters.begin(), parameters.end());
            const bool setup = command == ReaderFirmware::kSetupCommand;
            if (setup && !fields.empty()) {
                protocol = fields.back();
            }
            const std::string expected = setup && fields.empty()
                                             ? ReaderFirmware::ErrorAnswer()
                                             : ExpectedAnswer(command, tags, protocol);
            FUZZ_CHECK(!IsKnownCommand(command) || expected != ReaderFirmware::ErrorAnswer());
            firmware.Receive(WellFormedFrame(command, fields), nowUs);
            FUZZ_CHECK(Settle(firmware, nowUs) == expected);
            FUZZ_CHECK(firmware.SelectedProtocol() == protocol);
        } else {
            // Raw text in up to four pieces, with gaps the input chooses.
            for (int piece = 0; piece < 4 && !input.Empty(); ++piece) {
                const std::string bytes = input.Bytes(input.Byte() % 64);
                firmware.Receive(bytes, nowUs);
                nowUs += static_cast<std::uint64_t>(input.Byte()) * 200;
            }
            FUZZ_CHECK(IsRunOfAnswers(Settle(firmware, nowUs), answers));
            protocol = firmware.SelectedProtocol();
        }
    }
    return 0;
}
