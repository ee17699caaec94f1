#pragma once
// A dialog template as data: what a resource script would declare for a dialog, in dialog units.
// Backends build their window from it.

#include <cstdint>
#include <span>

#include "platform/dialog_types.h"

namespace lk {

// Position and size in dialog units: a quarter of the font's average character width
// horizontally, an eighth of its character height vertically.
struct DialogUnitRect {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t cx = 0;
    std::int16_t cy = 0;
};

struct DialogFont {
    WORD pointSize = 0;
    WORD weight = FW_NORMAL;
    bool italic = false;
    BYTE charset = DEFAULT_CHARSET;
    const char* typeface = "";
};

// Window classes a control can have.
inline constexpr const char* kEditClass = "edit";
inline constexpr const char* kButtonClass = "button";

struct DialogControlTemplate {
    WORD id = 0;
    const char* className = "";
    const char* text = "";
    DialogUnitRect bounds;
    DWORD style = 0;
    DWORD exStyle = 0;
};

struct DialogTemplate {
    WORD id = 0;
    WORD language = 0;
    DialogUnitRect bounds;
    DWORD style = 0;
    DWORD exStyle = 0;
    const char* caption = "";
    DialogFont font;
    // In tab order.
    std::span<const DialogControlTemplate> controls;
};

}  // namespace lk
