#pragma once
// Owners of libxkbcommon's reference-counted objects: each lets go of its one reference.

#include <memory>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace lk {

struct XkbContextDeleter {
    void operator()(xkb_context* context) const;
};
struct XkbKeymapDeleter {
    void operator()(xkb_keymap* keymap) const;
};
struct XkbStateDeleter {
    void operator()(xkb_state* state) const;
};

using XkbContextPtr = std::unique_ptr<xkb_context, XkbContextDeleter>;
using XkbKeymapPtr = std::unique_ptr<xkb_keymap, XkbKeymapDeleter>;
using XkbStatePtr = std::unique_ptr<xkb_state, XkbStateDeleter>;

}  // namespace lk
