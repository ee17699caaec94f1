#pragma once
// The ID as the user chose to have it typed.

#include <string>

#include "app/output/output_policy.h"

// `storedId` is the ID as the reader layer keeps it (pairs of characters turned around, most
// significant byte first). An ID that is not all hexadecimal digits is noise the reader let
// through as printable text: it is passed on unchanged, since no byte order or number applies.
std::string FormatId(const std::string& storedId, IdFormat format, HexCase hexCase);

// The digits of `hex` (hexadecimal digits only, any length) as one unsigned decimal number.
std::string HexToDecimal(const std::string& hex);
