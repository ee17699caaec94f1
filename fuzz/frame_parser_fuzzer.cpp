// The emulated module's frame parser, on frames that are well formed from fields of the input and
// on raw text. Properties: every frame gets exactly one whole answer, and it is the module's own
// answer to that command (or its error answer), never a mixture or a stray byte; a well-formed
// frame of a known command is never answered with the error; a setup frame selects the protocol
// of its last parameter byte.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "platform/sim/emulated_reader.h"
#include "platform/sim/virtual_clock.h"

namespace {

using lk::EmulatedReader;

// Long enough for the largest answer to cross the link.
constexpr std::uint64_t kAnswerTimeMs = 2000;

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
    return command == EmulatedReader::kProbeCommand || command == EmulatedReader::kF0Command ||
           command == EmulatedReader::kF1Command ||
           command == EmulatedReader::kInventory15693Command ||
           command == EmulatedReader::kInventorySecondCommand ||
           command == EmulatedReader::kPostReadCommand;
}

std::string ExpectedAnswer(lk::BYTE command, const std::vector<lk::EmulatedTag>& tags,
                           lk::BYTE protocol) {
    switch (command) {
        case EmulatedReader::kProbeCommand:
            return EmulatedReader::ProbeAnswer();
        case EmulatedReader::kSetupCommand:
            return EmulatedReader::SetupAnswer();
        case EmulatedReader::kF0Command:
        case EmulatedReader::kF1Command:
            return EmulatedReader::ControlAnswer();
        case EmulatedReader::kInventory15693Command:
        case EmulatedReader::kInventorySecondCommand:
            return EmulatedReader::InventoryAnswer(tags, protocol);
        case EmulatedReader::kPostReadCommand:
            return EmulatedReader::PostReadAnswer();
        default:
            return EmulatedReader::ErrorAnswer();
    }
}

std::string TakeAnswer(EmulatedReader& reader, lk::VirtualClock& clock, lk::FT_HANDLE handle) {
    clock.Advance(kAnswerTimeMs);
    lk::DWORD waiting = 0;
    FUZZ_CHECK(reader.GetQueueStatus(handle, &waiting) == lk::FT_OK);
    std::string answer(waiting, '\0');
    lk::DWORD read = 0;
    FUZZ_CHECK(reader.Read(handle, answer.data(), waiting, &read) == lk::FT_OK);
    FUZZ_CHECK(read == waiting);
    return answer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    lk::VirtualClock clock;
    EmulatedReader reader(clock);
    std::vector<lk::EmulatedTag> tags;
    for (std::uint8_t count = input.Byte() % 3; count > 0; --count) {
        const lk::BYTE protocol =
            input.Flag() ? EmulatedReader::kIso15693 : EmulatedReader::kSecondProtocol;
        const std::string id = input.Bytes(input.Byte() % 12);
        tags.push_back({protocol, std::vector<lk::BYTE>(id.begin(), id.end())});
    }
    reader.SetTags(tags);

    lk::FT_HANDLE handle = nullptr;
    FUZZ_CHECK(reader.OpenByDescription(EmulatedReader::kDescription, lk::FT_OPEN_BY_DESCRIPTION,
                                        &handle) == lk::FT_OK);
    reader.SetBaudRate(handle, 115200);

    lk::BYTE protocol = 0;
    while (!input.Empty()) {
        const std::uint8_t kind = input.Byte();
        std::string frame;
        std::string expected;
        if ((kind & 1U) != 0) {
            const lk::BYTE command = input.Byte();
            const std::string parameters = input.Bytes(input.Byte() % 8);
            const std::vector<lk::BYTE> fields(parameters.begin(), parameters.end());
            frame = WellFormedFrame(command, fields);
            if (command == EmulatedReader::kSetupCommand && !fields.empty()) {
                protocol = fields.back();
            }
            const bool setupWithoutProtocol =
                command == EmulatedReader::kSetupCommand && fields.empty();
            expected = setupWithoutProtocol ? EmulatedReader::ErrorAnswer()
                                            : ExpectedAnswer(command, tags, protocol);
            if (IsKnownCommand(command)) {
                FUZZ_CHECK(expected != EmulatedReader::ErrorAnswer());
            }
        } else {
            frame = input.Bytes(kind);
        }
        lk::DWORD written = 0;
        FUZZ_CHECK(reader.Write(handle, frame.data(), static_cast<lk::DWORD>(frame.size()),
                                &written) == lk::FT_OK);
        FUZZ_CHECK(written == frame.size());
        const std::string answer = TakeAnswer(reader, clock, handle);
        if (!expected.empty()) {
            FUZZ_CHECK(answer == expected);
            FUZZ_CHECK(reader.SelectedProtocol() == protocol);
        } else {
            // Raw text: some answer of the module's, whole.
            FUZZ_CHECK(answer == EmulatedReader::ErrorAnswer() ||
                       answer == EmulatedReader::ProbeAnswer() ||
                       answer == EmulatedReader::SetupAnswer() ||
                       answer == EmulatedReader::ControlAnswer() ||
                       answer == EmulatedReader::PostReadAnswer() ||
                       answer == EmulatedReader::InventoryAnswer(tags, reader.SelectedProtocol()));
            protocol = reader.SelectedProtocol();
        }
        // The recorder keeps every call; a long input must not make it the fuzzer's bottleneck.
        reader.ClearCalls();
    }
    FUZZ_CHECK(reader.Close(handle) == lk::FT_OK);
    FUZZ_CHECK(!reader.IsOpen());
    return 0;
}
