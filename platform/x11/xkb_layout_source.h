#pragma once
// The user's layout on an X server, as XKB keeps it: the keymap read through xkbcommon-x11 and
// read again whenever the server says it changed, and the active group and the locked modifiers
// asked of the server on every call, so the first key after a layout switch already uses the
// new layout. The server's own lock state can be set, and its lock indicators read.

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/keycode/keycode_loans.h"
#include "platform/keycode/layout_source.h"
#include "platform/x11/x_connection.h"

struct xkb_keymap;

namespace lk {

class XkbLayoutSource final : public ILayoutSource {
public:
    // Takes the server's notifications of keymap changes from here on. `connection` and `loans`
    // must outlive the source; changes the server reports only of lent keycodes are our own.
    XkbLayoutSource(XConnection& connection, int xkbEventBase, int deviceId,
                    const IKeycodeLoans& loans);

    // Asks the server for the active group and the locked modifiers, takes its pending
    // notifications and reads the keymap again after a change of it.
    LayoutState Current() override;
    bool LockModifiers(std::uint32_t mask, bool locked) override;
    // Whether the last call could read the server's keymap.
    bool HasKeymap() const { return keymap_ != nullptr; }
    // Caps Lock and Num Lock from their indicators; Scroll Lock only where a modifier or a group
    // drives its indicator, which on most keymaps none does.
    std::optional<bool> LockLit(int vk) override;

private:
    // Whether the named indicator is lit; `driven`: whether anything the server keeps can light
    // it.
    bool Indicator(const char* name, bool& driven);

    XConnection& connection_;
    XDisplay* display_;
    int xkbEventBase_;
    int deviceId_;
    const IKeycodeLoans& loans_;
    std::shared_ptr<xkb_keymap> keymap_;
    std::uint64_t generation_ = 0;
};

}  // namespace lk
