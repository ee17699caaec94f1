#include "platform/wayland/virtual_keyboard.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <stdexcept>

#include "platform/keys/key_state.h"
#include "platform/keys/us_layout.h"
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

std::unique_ptr<VirtualKeyboard> VirtualKeyboard::Create(WaylandConnection& connection,
                                                         Pacing pacing, INotices& notices) {
    const auto lock = connection.Lock();
    if (connection.Find(zwp_virtual_keyboard_manager_v1_interface.name) == nullptr ||
        connection.seat() == nullptr) {
        return nullptr;
    }
    auto* manager = connection.Bind<zwp_virtual_keyboard_manager_v1>(
        zwp_virtual_keyboard_manager_v1_interface, 1, 1);
    zwp_virtual_keyboard_v1* keyboard =
        zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager, connection.seat());
    // The manager has no request of its own but this one, and none that ends it: its proxy
    // goes, the keyboard stays.
    zwp_virtual_keyboard_manager_v1_destroy(manager);
    std::unique_ptr<VirtualKeyboard> result(
        new VirtualKeyboard(connection, keyboard, pacing, notices));
    // Until the seat has seen a keymap and an event from the keyboard, its first keys can be
    // lost: both go out now, and the compositor handles them before anything is typed.
    result->UploadKeymap();
    if (!connection.Roundtrip()) {
        // A compositor that refuses virtual keyboards to this client ends the connection.
        return nullptr;
    }
    return result;
}

VirtualKeyboard::VirtualKeyboard(WaylandConnection& connection, zwp_virtual_keyboard_v1* keyboard,
                                 Pacing pacing, INotices& notices)
    : connection_(connection),
      keyboard_(keyboard),
      textGap_(pacing.textGap),
      pacing_(pacing.eventSpacing),
      notices_(notices),
      context_(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES)) {
    if (!context_) {
        throw std::runtime_error("xkbcommon cannot start");
    }
}

VirtualKeyboard::~VirtualKeyboard() {
    const auto lock = connection_.Lock();
    held_.ReleaseAll([this](EvdevCode code) { SendKey(code, false); });
    zwp_virtual_keyboard_v1_destroy(keyboard_);
    connection_.Roundtrip();
}

std::uint32_t VirtualKeyboard::Locked() const {
    return state_ ? xkb_state_serialize_mods(state_.get(), XKB_STATE_MODS_LOCKED) : 0U;
}

void VirtualKeyboard::UploadKeymap() {
    const std::string text = keymap_.CompiledText();
    XkbKeymapPtr compiled(xkb_keymap_new_from_string(
        context_.get(), text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!compiled) {
        throw std::runtime_error("the keyboard's compiled keymap does not compile again");
    }
    // The new state carries on where the old one was: the keys still held and the locks.
    const std::uint32_t locked = Locked();
    XkbStatePtr state(xkb_state_new(compiled.get()));
    for (const EvdevCode code : held_.Keys()) {
        xkb_state_update_key(state.get(), code + kEvdevOffset, XKB_KEY_DOWN);
    }
    xkb_state_update_mask(
        state.get(), xkb_state_serialize_mods(state.get(), XKB_STATE_MODS_DEPRESSED),
        xkb_state_serialize_mods(state.get(), XKB_STATE_MODS_LATCHED), locked, 0, 0, 0);
    xkbKeymap_ = std::move(compiled);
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

bool VirtualKeyboard::Pace() {
    if (lost_) {
        return false;
    }
    pacing_.Wait();
    return true;
}

void VirtualKeyboard::SendModifiers() {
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

void VirtualKeyboard::SetLocked(std::uint32_t mask) {
    xkb_state_update_mask(
        state_.get(), xkb_state_serialize_mods(state_.get(), XKB_STATE_MODS_DEPRESSED),
        xkb_state_serialize_mods(state_.get(), XKB_STATE_MODS_LATCHED), mask, 0, 0, 0);
    SendModifiers();
}

void VirtualKeyboard::ReportLost() {
    if (!lost_) {
        lost_ = true;
        notices_.Report({NoticeKind::kRouteLost,
                         "the Wayland compositor ended the connection; nothing more can be typed"});
    }
}

void VirtualKeyboard::BeforeKey() {
    if (held_.None() && pacing_.SinceLast() >= textGap_) {
        UploadKeymap();
    }
}

void VirtualKeyboard::SendKey(EvdevCode code, bool down) {
    if (!Pace()) {
        return;
    }
    zwp_virtual_keyboard_v1_key(
        keyboard_, Milliseconds(), code,
        down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    if (!connection_.Flush()) {
        ReportLost();
    }
    held_.Note(code, down);
    const xkb_state_component changed =
        xkb_state_update_key(state_.get(), code + kEvdevOffset, down ? XKB_KEY_DOWN : XKB_KEY_UP);
    if ((changed & (XKB_STATE_MODS_EFFECTIVE | XKB_STATE_LAYOUT_EFFECTIVE)) != 0) {
        SendModifiers();
    }
}

void VirtualKeyboard::keybd_event(BYTE vk, BYTE scan, DWORD flags, DWORD_PTR /*extraInfo*/) {
    const bool down = (flags & KEYEVENTF_KEYUP) == 0;
    std::optional<EvdevCode> code = VirtualKeymap::CodeOf(vk);
    if (!code && scan != 0) {
        code = scan;
    }
    if (!code) {
        return;
    }
    const auto lock = connection_.Lock();
    if (!held_.Passes(*code, down)) {
        return;
    }
    BeforeKey();
    if (down && !held_.Holds(*code)) {
        locks_.Pressed(vk, xkbKeymap_.get());
    }
    SendKey(*code, down);
}

SHORT VirtualKeyboard::GetKeyState(int vk) {
    const auto lock = connection_.Lock();
    const auto code =
        vk >= 0 && vk <= 0xFF ? VirtualKeymap::CodeOf(static_cast<BYTE>(vk)) : std::nullopt;
    return KeyState(code && held_.Holds(*code), locks_.Toggled(vk, xkbKeymap_.get(), Locked()));
}

SHORT VirtualKeyboard::VkKeyScanA(char ch) {
    return UsLayout().VkKeyScanA(ch);
}

UINT VirtualKeyboard::MapVirtualKeyA(UINT code, UINT mapType) {
    return UsLayout().MapVirtualKeyA(code, mapType);
}

void VirtualKeyboard::Tap(const CharacterKey& key) {
    const EvdevCode shift = *VirtualKeymap::CodeOf(VK_SHIFT);
    // Caps Lock would turn the case of letters: the character is typed without it, and it is
    // locked again afterwards. Modifiers the caller holds stay held.
    const std::uint32_t locked = Locked();
    const std::uint32_t caps = ModifierMask(xkbKeymap_.get(), XKB_MOD_NAME_CAPS);
    const bool addShift = key.shift && !held_.Holds(shift);
    if ((locked & caps) != 0) {
        SetLocked(locked & ~caps);
    }
    if (addShift) {
        SendKey(shift, true);
    }
    SendKey(key.code, true);
    SendKey(key.code, false);
    if (addShift) {
        SendKey(shift, false);
    }
    if ((locked & caps) != 0) {
        SetLocked(locked);
    }
}

bool VirtualKeyboard::TypeCharacter(char32_t character) {
    const auto lock = connection_.Lock();
    BeforeKey();
    auto key = keymap_.Find(character);
    if (!key) {
        key = keymap_.Assign(character);
        if (!key) {
            return false;
        }
        UploadKeymap();
    }
    keymap_.Touch(character);
    Tap(*key);
    return true;
}

}  // namespace lk
