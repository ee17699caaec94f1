#pragma once
// What the poll cycle does with a tag it reads: the text it types, whether it types a held tag
// again, where the keys go, and what it records. The defaults type the ID followed by CR LF into
// whatever has the focus on every tick, 10 ms after each key action.

#include <cstdint>
#include <optional>
#include <string>

#include "app/output/output_template.h"

namespace lk {

enum class IdFormat {
    kStored,          // most significant byte first, as the reader layer stores it
    kAsRead,          // the bytes in the order the module sent them
    kDecimal,         // the stored hexadecimal ID as one unsigned number
    kReversed,        // the stored ID's bytes in reverse order
    kDecimalReversed  // the reversed bytes as one unsigned number: what many cards have printed
};

// Where the reads come from: whatever is attached, only the TQ9 module, or only PC/SC readers.
enum class ReaderKind { kAuto, kTq9, kPcsc };

enum class HexCase { kUpper, kLower };

struct OutputPolicy {
    OutputTemplate outputTemplate;
    IdFormat format = IdFormat::kStored;
    HexCase hexCase = HexCase::kUpper;
    // A held tag is typed once, and again only after `absentTicks` ticks without it. Unset: each
    // reader's own way, on every tick for the module and once per presentation for PC/SC.
    std::optional<bool> oncePerPresentation;
    std::int32_t absentTicks = 1;
    // Empty title and class: whatever has the focus, no targeting.
    std::string targetTitle;
    bool exactTitle = false;
    std::string targetClass;
    std::int32_t keyDelayMs = 10;
    bool flash = false;
    // The CSV file every read is appended to; empty: none.
    std::string logFile;

    // The readers the reads come from, and the text a PC/SC reader's name must contain (any
    // case; empty: any reader).
    ReaderKind readerKind = ReaderKind::kAuto;
    std::string pcscName;

    // What of a tag's NDEF message may be typed: at most this many characters of a {text} or
    // {uri}, and the Text record of this language when there are several (empty: the first).
    std::int32_t ndefMaxLength = 256;
    std::string ndefLanguage;

    bool TargetsAWindow() const { return !targetTitle.empty() || !targetClass.empty(); }
    bool OncePerPresentation(bool pcsc) const { return oncePerPresentation.value_or(pcsc); }
};

}  // namespace lk
