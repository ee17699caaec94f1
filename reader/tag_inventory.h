#pragma once
// The two inventory passes that capture one tag ID, and the ID they leave behind.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/win_types.h"

// The last ID captured, in the tag's own byte order; empty until the first capture. Only a
// successful ReadTagId writes it.
extern std::string g_strTagId;

// Number of ID characters each pass stores.
constexpr std::size_t kPass1IdWidth = 16;
constexpr std::size_t kPass2IdWidth = 20;
// Characters after a '[' at which a collection without ',' gives up.
constexpr std::size_t kMaxIdCollect = 36;

// Runs the inventory passes on the open module. Returns 1 with the ID in g_strTagId, or 0 when
// neither pass found one (g_strTagId is then unchanged). The device stays open.
std::int32_t ReadTagId();

// Scans the `count` answer bytes at the start of g_rxBuffer for the first '[' followed by 6 to
// 35 printable ASCII characters (0x20 to 0x7E) and a ','. Returns the collected ID: a space
// followed by those characters.
std::optional<std::string> ScanForTagId(lk::DWORD count);

// Stores the first `width` characters behind the collected ID's leading space into g_strTagId as
// pairs of two in reverse order, turning the module's least-significant-byte-first ID around. An
// ID shorter than `width` gives only the pairs it has; an odd last character is a pair of its
// own.
void StoreTagId(const std::string& collectedId, std::size_t width);
