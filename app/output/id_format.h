#pragma once
// The ID as the user chose to have it typed.

#include <string>

#include "app/output/output_policy.h"

namespace lk {

// How a source stores its IDs: the module's are pairs of characters turned around from the
// order it sent them; a PC/SC reader's UID is kept in the order the reader sent its bytes.
enum class IdSource { kModule, kPcsc };

// `storedId` is the ID as the reader layer keeps it (for the module: pairs of characters turned
// around, most significant byte first). An ID that is not all hexadecimal digits is noise the
// reader let through as printable text: it is passed on unchanged, since no byte order or number
// applies.
std::string FormatId(const std::string& storedId, IdFormat format, HexCase hexCase,
                     IdSource source = IdSource::kModule);

// The digits of `hex` (hexadecimal digits only, any length) as one unsigned decimal number.
std::string HexToDecimal(const std::string& hex);

}  // namespace lk
