#pragma once
// larkspur-emulator --pcsc: a contactless card held at vsmartcard's virtual reader (vpcd, a
// reader driver of pcscd), so the program's PC/SC source can be tried without a reader. The
// card is in the field while its connection to vpcd is open.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/emulator/contactless_card.h"
#include "app/emulator/ndef_tag.h"

namespace lk {

struct PcscEmulatorOptions {
    std::string host = "127.0.0.1";
    // vpcd's default: its DEVICENAME /dev/null:0x8C7B.
    std::uint16_t port = 0x8C7B;
    std::optional<std::vector<std::uint8_t>> tag;
    ContactlessCard::Answer answer = ContactlessCard::Answer::kUid;
    // What the card carries as an NFC Forum tag; nothing: it is a bare storage card.
    std::optional<NdefContent> ndef;
    NdefTag::Type ndefType = NdefTag::Type::kType2;
    bool demo = false;
};

// Runs until `stop` is set or a "quit" command comes on standard input. Returns
// the process's exit status.
int RunPcscEmulator(const PcscEmulatorOptions& options, const std::atomic<bool>& stop);

}  // namespace lk
