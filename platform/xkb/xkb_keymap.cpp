#include "platform/xkb/xkb_keymap.h"

#include <xkbcommon/xkbcommon.h>

namespace lk {
namespace {

struct ContextDeleter {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
};

// A keymap holds its own reference to the context it was compiled in.
std::unique_ptr<xkb_context, ContextDeleter> NewContext() {
    return std::unique_ptr<xkb_context, ContextDeleter>(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
}

const char* OrNull(const std::string& text) {
    return text.empty() ? nullptr : text.c_str();
}

}  // namespace

void XkbKeymapDeleter::operator()(xkb_keymap* keymap) const {
    xkb_keymap_unref(keymap);
}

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

}  // namespace lk
