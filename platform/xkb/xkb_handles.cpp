/*
 * Each deleter drops one libxkbcommon reference, so an object that is still referenced elsewhere
 * lives on after its handle is gone.
 */
#include "platform/xkb/xkb_handles.h"

#include <xkbcommon/xkbcommon.h>

namespace lk {

void XkbContextDeleter::operator()(xkb_context* context) const {
    xkb_context_unref(context);
}

void XkbKeymapDeleter::operator()(xkb_keymap* keymap) const {
    xkb_keymap_unref(keymap);
}

void XkbStateDeleter::operator()(xkb_state* state) const {
    xkb_state_unref(state);
}

}  // namespace lk
