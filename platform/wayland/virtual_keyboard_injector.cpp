#include "platform/wayland/virtual_keyboard_injector.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <stdexcept>
#include <string>

#include "platform/xkb/xkb_keymap.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"

namespace lk {
namespace {

std::uint32_t Milliseconds() {
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

// A file holding the keymap and its closing NUL, as the protocol hands keymaps over.
int KeymapFile(const std::string& text) {
    const int fd = memfd_create("larkspur-keymap", MFD_CLOEXEC);
    if (fd < 0) {
        throw std::runtime_error("cannot make a file for the keyboard's keymap");
    }
    const std::size_t size = text.size() + 1;
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = write(fd, text.c_str() + written, size - written);
        if (n <= 0) {
            close(fd);
            throw std::runtime_error("cannot write the keyboard's keymap");
        }
        written += static_cast<std::size_t>(n);
    }
    return fd;
}

}  // namespace

VirtualKeyboardInjector::VirtualKeyboardInjector(
    WaylandConnection& connection, zwp_virtual_keyboard_v1* keyboard, const VirtualKeymap& keymap,
    std::chrono::microseconds eventSpacing, std::chrono::milliseconds textGap, INotices& notices)
    : connection_(connection),
      keyboard_(keyboard),
      keymap_(keymap),
      textGap_(textGap),
      pacing_(eventSpacing),
      notices_(notices),
      context_(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES)) {
    if (!context_) {
        zwp_virtual_keyboard_v1_destroy(keyboard_);
        throw std::runtime_error("xkbcommon cannot start");
    }
}

VirtualKeyboardInjector::~VirtualKeyboardInjector() {
    const auto lock = connection_.Lock();
    zwp_virtual_keyboard_v1_destroy(keyboard_);
    connection_.Roundtrip();
}

std::uint32_t VirtualKeyboardInjector::Locked() const {
    return state_ ? xkb_state_serialize_mods(state_.get(), XKB_STATE_MODS_LOCKED) : 0U;
}

void VirtualKeyboardInjector::UploadKeymap() {
    const std::string text = keymap_.CompiledText();
    XkbKeymapPtr compiled(xkb_keymap_new_from_string(
        context_.get(), text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!compiled) {
        throw std::runtime_error("the keyboard's compiled keymap does not compile again");
    }
    // The new state carries on where the old one was: the keys still held and the locks.
    const std::uint32_t locked = Locked();
    XkbStatePtr state(xkb_state_new(compiled.get()));
    for (const unsigned code : held_.Keys()) {
        xkb_state_update_key(state.get(), code + kEvdevOffset, XKB_KEY_DOWN);
    }
    xkb_state_update_mask(
        state.get(), xkb_state_serialize_mods(state.get(), XKB_STATE_MODS_DEPRESSED),
        xkb_state_serialize_mods(state.get(), XKB_STATE_MODS_LATCHED), locked, 0, 0, 0);
    xkbKeymap_ = std::shared_ptr<xkb_keymap>(compiled.release(), XkbKeymapDeleter());
    ++generation_;
    state_ = std::move(state);

    if (!Pace()) {
        return;
    }
    const int fd = KeymapFile(text);
    zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                   static_cast<std::uint32_t>(text.size() + 1));
    close(fd);
    SendModifiers();
}

bool VirtualKeyboardInjector::Pace() {
    if (lost_) {
        return false;
    }
    pacing_.Wait();
    return true;
}

void VirtualKeyboardInjector::SendModifiers() {
    if (!Pace()) {
        return;
    }
    zwp_virtual_keyboard_v1_modifiers(
        keyboard_, xkb_state_serialize_mods(state_.get(), XKB_STATE_MODS_DEPRESSED),
        xkb_state_serialize_mods(state_.get(), XKB_STATE_MODS_LATCHED), Locked(),
        xkb_state_serialize_layout(state_.get(), XKB_STATE_LAYOUT_EFFECTIVE));
    if (!connection_.Flush()) {
        ReportLost();
    }
}

void VirtualKeyboardInjector::SetLocked(std::uint32_t mask) {
    xkb_state_update_mask(
        state_.get(), xkb_state_serialize_mods(state_.get(), XKB_STATE_MODS_DEPRESSED),
        xkb_state_serialize_mods(state_.get(), XKB_STATE_MODS_LATCHED), mask, 0, 0, 0);
    SendModifiers();
}

void VirtualKeyboardInjector::ReportLost() {
    if (!lost_) {
        lost_ = true;
        notices_.Report({NoticeKind::kRouteLost,
                         "the Wayland compositor ended the connection; nothing more can be typed"});
    }
}

void VirtualKeyboardInjector::AfterPause() {
    if (held_.None() && pacing_.SinceLast() >= textGap_) {
        UploadKeymap();
    }
}

void VirtualKeyboardInjector::BeforeCharacter() {
    AfterPause();
}

bool VirtualKeyboardInjector::SendKey(unsigned evdevCode, bool down) {
    AfterPause();
    if (!Pace()) {
        return false;
    }
    zwp_virtual_keyboard_v1_key(
        keyboard_, Milliseconds(), evdevCode,
        down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    if (!connection_.Flush()) {
        ReportLost();
    }
    held_.Note(evdevCode, down);
    const xkb_state_component changed = xkb_state_update_key(state_.get(), evdevCode + kEvdevOffset,
                                                             down ? XKB_KEY_DOWN : XKB_KEY_UP);
    if ((changed & (XKB_STATE_MODS_EFFECTIVE | XKB_STATE_LAYOUT_EFFECTIVE)) != 0) {
        SendModifiers();
    }
    return !lost_;
}

}  // namespace lk
