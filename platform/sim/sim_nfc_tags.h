#pragma once
// NFC Forum tags as a SimSmartCard's card answers them through a PC/SC reader: a Type 2 tag from
// its memory image (Read Binary of four pages) and a Type 4 tag from its files (the NDEF
// application's SELECT and READ BINARY). Each keeps the limits a real tag enforces, so a reader
// that asks for too much is refused as the tag would refuse it.

#include <cstdint>
#include <vector>

#include "platform/sim/sim_smart_card.h"

namespace lk {

// Pages from 0, as the tag's data sheet lays out its memory; a read past the last page rolls
// over to page 0, as NTAG21x do.
SimSmartCard::Responder Type2Tag(std::vector<std::uint8_t> memory);

struct Type4Files {
    // The capability container file E103 and the NDEF file it names.
    std::vector<std::uint8_t> capabilityContainer;
    std::uint16_t ndefFileId = 0xE104;
    std::vector<std::uint8_t> ndefFile;
    // The longest READ BINARY the tag answers; a longer one gets 67 00.
    std::size_t mle = 0x3B;
    // Commands answered before the card leaves the field; -1: it stays.
    int commandsBeforeRemoval = -1;
};

// A capability container of version 2.0 naming `files.ndefFileId` with `maxSize` bytes,
// readable without a key, and the MLe the files declare.
std::vector<std::uint8_t> Type4CapabilityContainer(const Type4Files& files, std::uint16_t maxSize);

SimSmartCard::Responder Type4Tag(Type4Files files);

}  // namespace lk
