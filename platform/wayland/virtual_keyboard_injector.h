#pragma once
// Where the virtual keyboard's events go: key and modifier events of one zwp_virtual_keyboard_v1,
// and the keymap it carries. A virtual keyboard's keys do not move its modifiers in the
// compositor: the injector keeps the keyboard's own XKB state and sends the modifiers whenever a
// key changes them, as a real keyboard's driver would.
//
// Compositors replace the keymap of every keyboard on the seat, virtual ones too, when the user
// switches layouts, so the keymap goes up again before each text: whenever keys follow a pause
// with none held. Every event is spaced at least the pacing's time apart, since a compositor
// drops a client that cannot read them as fast as they come.

#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/keycode/event_pacing.h"
#include "platform/keycode/held_keys.h"
#include "platform/keycode/key_injector.h"
#include "platform/notices.h"
#include "platform/wayland/virtual_keymap.h"
#include "platform/wayland/wayland_connection.h"
#include "platform/xkb/xkb_handles.h"

struct xkb_keymap;
struct zwp_virtual_keyboard_v1;

namespace lk {

class VirtualKeyboardInjector final : public IKeyInjector {
public:
    // Takes `keyboard`, and ends it when it goes. `connection`, `keymap` and `notices` must
    // outlive the injector; `notices` hears of the loss of the connection. The caller holds the
    // connection's lock on every call; the destructor takes it itself.
    VirtualKeyboardInjector(WaylandConnection& connection, zwp_virtual_keyboard_v1* keyboard,
                            const VirtualKeymap& keymap, std::chrono::microseconds eventSpacing,
                            std::chrono::milliseconds textGap, INotices& notices);
    ~VirtualKeyboardInjector() override;
    VirtualKeyboardInjector(const VirtualKeyboardInjector&) = delete;
    VirtualKeyboardInjector& operator=(const VirtualKeyboardInjector&) = delete;

    bool SendKey(unsigned evdevCode, bool down) override;
    void BeforeCharacter() override;

    // Uploads the keymap as it stands and puts the lock state back, which a new keymap resets.
    // Throws std::runtime_error when the keymap does not compile.
    void UploadKeymap();
    // The keymap last uploaded; null before the first upload.
    const std::shared_ptr<xkb_keymap>& keymap() const { return xkbKeymap_; }
    // Counts the uploads.
    std::uint64_t generation() const { return generation_; }
    // The locked modifiers of the keyboard's own state.
    std::uint32_t Locked() const;
    // Locks exactly the modifiers of `mask`, leaving the depressed and latched ones.
    void SetLocked(std::uint32_t mask);

private:
    // Uploads again when keys start a new text.
    void AfterPause();
    // Tells the compositor the modifiers as the keyboard's own state has them.
    void SendModifiers();
    // Waits until the next event may go, and returns whether the connection still stands.
    bool Pace();
    void ReportLost();

    WaylandConnection& connection_;
    zwp_virtual_keyboard_v1* keyboard_;
    const VirtualKeymap& keymap_;
    std::chrono::milliseconds textGap_;
    EventPacing pacing_;
    INotices& notices_;
    XkbContextPtr context_;
    std::shared_ptr<xkb_keymap> xkbKeymap_;
    std::uint64_t generation_ = 0;
    XkbStatePtr state_;
    HeldKeys held_;
    bool lost_ = false;
};

}  // namespace lk
