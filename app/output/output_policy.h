#pragma once
// What the poll cycle does with a tag it reads: the text it types, whether it types a held tag
// again, where the keys go, and what it records. The defaults type the ID followed by CR LF into
// whatever has the focus on every tick, 10 ms after each key action.

#include <cstdint>
#include <string>

#include "app/output/output_template.h"

enum class IdFormat {
    kStored,  // most significant byte first, as the reader layer stores it
    kAsRead,  // the bytes in the order the module sent them
    kDecimal  // the stored hexadecimal ID as one unsigned number
};

enum class HexCase { kUpper, kLower };

struct OutputPolicy {
    OutputTemplate outputTemplate;
    IdFormat format = IdFormat::kStored;
    HexCase hexCase = HexCase::kUpper;
    // A held tag is typed once, and again only after `absentTicks` ticks without it.
    bool oncePerPresentation = false;
    std::int32_t absentTicks = 1;
    // Empty title and class: whatever has the focus, no targeting.
    std::string targetTitle;
    bool exactTitle = false;
    std::string targetClass;
    std::int32_t keyDelayMs = 10;
    bool flash = false;
    // The CSV file every read is appended to; empty: none.
    std::string logFile;

    bool TargetsAWindow() const { return !targetTitle.empty() || !targetClass.empty(); }
};
