#include "platform/xkb/xkb_keymap.h"

#include <xkbcommon/xkbcommon.h>

namespace lk {
namespace {

// A keymap holds its own reference to the context it was compiled in.
XkbContextPtr NewContext() {
    return XkbContextPtr(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
}

const char* OrNull(const std::string& text) {
    return text.empty() ? nullptr : text.c_str();
}

}  // namespace

XkbKeymapPtr CompileKeymap(const XkbLayoutNames& names) {
    const auto context = NewContext();
    if (!context) {
        return nullptr;
    }
    const xkb_rule_names rmlvo{OrNull(names.rules), OrNull(names.model), OrNull(names.layout),
                               OrNull(names.variant), OrNull(names.options)};
    return XkbKeymapPtr(
        xkb_keymap_new_from_names(context.get(), &rmlvo, XKB_KEYMAP_COMPILE_NO_FLAGS));
}

XkbKeymapPtr KeymapFromText(std::string_view text) {
    const auto context = NewContext();
    if (!context) {
        return nullptr;
    }
    return XkbKeymapPtr(xkb_keymap_new_from_buffer(context.get(), text.data(), text.size(),
                                                   XKB_KEYMAP_FORMAT_TEXT_V1,
                                                   XKB_KEYMAP_COMPILE_NO_FLAGS));
}

std::uint32_t ModifierMask(xkb_keymap* keymap, const char* name) {
    const xkb_mod_index_t index =
        keymap == nullptr ? XKB_MOD_INVALID : xkb_keymap_mod_get_index(keymap, name);
    return index == XKB_MOD_INVALID ? 0U : 1U << index;
}

}  // namespace lk
