/*
 * Builds the functions that answer for two kinds of tag: each takes a command's bytes and returns
 * the response with its status word last. The Type 2 responder keeps no state between commands and
 * cuts 16 bytes out of its memory image. The Type 4 responder remembers what was selected, so a
 * reader has to select the application, then a file, and only then read. The first check that
 * fails decides the status word.
 */
#include "platform/sim/sim_nfc_tags.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <span>

namespace lk {

namespace {

using Answer = std::optional<std::vector<std::uint8_t>>;

const std::vector<std::uint8_t> kOk = {0x90, 0x00};
const std::vector<std::uint8_t> kNotFound = {0x6A, 0x82};
const std::vector<std::uint8_t> kWrongLength = {0x67, 0x00};
const std::vector<std::uint8_t> kNotSupported = {0x6D, 0x00};
const std::vector<std::uint8_t> kNotAllowed = {0x69, 0x86};

constexpr std::uint8_t kNdefApplication[] = {0xD2, 0x76, 0x00, 0x00, 0x85, 0x01, 0x01};

std::vector<std::uint8_t> WithOk(std::vector<std::uint8_t> data) {
    data.insert(data.end(), kOk.begin(), kOk.end());
    return data;
}

}  // namespace

SimSmartCard::Responder Type2Tag(std::vector<std::uint8_t> memory) {
    return [memory = std::move(memory)](std::span<const std::uint8_t> command) -> Answer {
        if (command.size() != 5 || command[0] != 0xFF || command[1] != 0xB0 || command[2] != 0x00) {
            return kNotSupported;
        }
        if (command[4] != 0x10) {
            return kWrongLength;
        }
        // The command names a 4-byte page: page 44 starts at byte 176, and in a 180-byte image the
        // read takes bytes 176 to 179 and then 0 to 11.
        const std::size_t start = std::size_t{command[3]} * 4;
        // An empty image ends here too, as even page 0 gives 0 >= 0, so the modulo below never
        // divides by zero.
        if (start >= memory.size()) {
            return std::vector<std::uint8_t>{0x6A, 0x82};
        }
        std::vector<std::uint8_t> data;
        for (std::size_t i = 0; i < 16; ++i) {
            data.push_back(memory[(start + i) % memory.size()]);
        }
        return WithOk(std::move(data));
    };
}

std::vector<std::uint8_t> Type4CapabilityContainer(const Type4Files& files, std::uint16_t maxSize) {
    const auto high = [](std::size_t value) { return static_cast<std::uint8_t>(value >> 8); };
    const auto low = [](std::size_t value) { return static_cast<std::uint8_t>(value & 0xFF); };
    return {0x00,         0x0F, 0x20, high(files.mle),        low(files.mle),        0x00,
            0x34,         0x04, 0x06, high(files.ndefFileId), low(files.ndefFileId), high(maxSize),
            low(maxSize), 0x00, 0xFF};
}

SimSmartCard::Responder Type4Tag(Type4Files files) {
    struct State {
        Type4Files files;
        bool applicationSelected = false;
        const std::vector<std::uint8_t>* file = nullptr;
        int commands = 0;
    };
    // Copying a std::function copies its captures; through the shared pointer all copies keep one
    // state, and `file` goes on pointing into the same `files`.
    auto state = std::make_shared<State>();
    state->files = std::move(files);
    return [state](std::span<const std::uint8_t> command) -> Answer {
        // With a limit of 2, the calls that see counts 0 and 1 are answered and the third finds
        // the card gone. Refused commands count as well.
        if (state->files.commandsBeforeRemoval >= 0 &&
            state->commands++ >= state->files.commandsBeforeRemoval) {
            return std::nullopt;
        }
        if (command.size() < 5 || command[0] != 0x00) {
            return kNotSupported;
        }
        // The fifth byte is a data length in a SELECT but a read length in a READ BINARY; the min
        // leaves a five-byte read command with an empty span.
        const std::span<const std::uint8_t> data =
            command.subspan(5, std::min<std::size_t>(command[4], command.size() - 5));
        if (command[1] == 0xA4 && command[2] == 0x04) {
            state->applicationSelected = std::equal(
                data.begin(), data.end(), std::begin(kNdefApplication), std::end(kNdefApplication));
            // Selecting the application again also drops the chosen file, so the next read needs a
            // new file selection.
            state->file = nullptr;
            return state->applicationSelected ? kOk : kNotFound;
        }
        if (command[1] == 0xA4 && command[2] == 0x00) {
            if (!state->applicationSelected || data.size() != 2) {
                return kNotFound;
            }
            const std::uint16_t id = static_cast<std::uint16_t>(data[0] << 8 | data[1]);
            state->file = id == 0xE103                    ? &state->files.capabilityContainer
                          : id == state->files.ndefFileId ? &state->files.ndefFile
                                                          : nullptr;
            return state->file != nullptr ? kOk : kNotFound;
        }
        if (command[1] == 0xB0) {
            if (state->file == nullptr) {
                return kNotAllowed;
            }
            const std::size_t offset = std::size_t{command[2]} << 8 | command[3];
            // A length byte of 0 asks for 256 bytes, which the default limit of 59 refuses.
            const std::size_t length = command[4] == 0 ? 256 : command[4];
            if (length > state->files.mle) {
                return kWrongLength;
            }
            const std::vector<std::uint8_t>& file = *state->file;
            // An offset exactly at the end passes and gets the status word with no data.
            if (offset > file.size()) {
                return std::vector<std::uint8_t>{0x6B, 0x00};
            }
            // In a 20-byte file, offset 15 with length 15 returns the last 5 bytes.
            const std::size_t end = std::min(file.size(), offset + length);
            return WithOk({file.begin() + static_cast<std::ptrdiff_t>(offset),
                           file.begin() + static_cast<std::ptrdiff_t>(end)});
        }
        return kNotSupported;
    };
}

}  // namespace lk
