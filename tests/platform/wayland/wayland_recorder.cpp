// A native Wayland window that records what it is typed: an xdg-shell toplevel with a title and
// an application id, reading its keys through wl_keyboard and the keymap the compositor sends,
// as every Wayland toolkit does. It writes to LOG "ready" once it is shown, "held: " with the
// number of keys down after every key that leaves none or starts holding some, "focus: in" and
// "focus: out" as the keyboard focus comes and goes, and "layout: " with the name of the first
// layout of every keymap the compositor sends; to LOG.text every character it receives as it
// comes (CR as \r, LF, which CTRL+Return types, as \n).
// Usage: wayland_recorder TITLE APP_ID LOG

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <set>
#include <string>

#include "xdg-shell-client-protocol.h"

namespace {

// One Recorder lives in main and is handed as the data pointer to each listener that needs state,
// so it must outlive the event loop. The callbacks run inside main's dispatch calls on the same
// thread, so its fields need no lock.
struct Recorder {
    std::ofstream log;
    std::ofstream text;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    xdg_wm_base* wmBase = nullptr;
    wl_surface* surface = nullptr;
    wl_keyboard* keyboard = nullptr;
    bool configured = false;
    bool shown = false;
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_keymap* keymap = nullptr;
    // Null until the first usable keymap arrives; until then Key still counts keys but writes no
    // text.
    xkb_state* state = nullptr;
    // Key codes as the compositor sends them, without the offset of 8 that xkb wants. A set, so
    // that a repeated press counts once and an unmatched release changes nothing.
    std::set<std::uint32_t> held;
};

// Set by the signal handler as well as by ToplevelClose, hence the type; main tests it at least
// about every 200 ms.
volatile sig_atomic_t stopping = 0;

// Appends one character, so that a line end stays visible as two characters, a backslash and a
// letter. A code point that xkb cannot turn into UTF-8 adds nothing.
void Escape(std::string& out, std::uint32_t codepoint) {
    if (codepoint == '\r') {
        out += "\\r";
    } else if (codepoint == '\n') {
        out += "\\n";
    } else {
        char utf8[8] = {};
        const auto keysym = xkb_utf32_to_keysym(codepoint);
        if (xkb_keysym_to_utf8(keysym, utf8, sizeof utf8) > 0) {
            out += utf8;
        }
    }
}

void Received(Recorder& r, std::uint32_t codepoint) {
    std::string escaped;
    Escape(escaped, codepoint);
    r.text << escaped << std::flush;
}

// The descriptor belongs to the receiver, so each path closes it. A keymap that fails to compile
// leaves the previous one and its state in use.
void Keymap(void* data, wl_keyboard*, std::uint32_t format, int fd, std::uint32_t size) {
    auto& r = *static_cast<Recorder*>(data);
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        close(fd);
        return;
    }
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping stays valid after the close.
    close(fd);
    if (mapped == MAP_FAILED) {
        return;
    }
    xkb_keymap* keymap =
        xkb_keymap_new_from_string(r.context, static_cast<const char*>(mapped),
                                   XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(mapped, size);
    if (keymap == nullptr) {
        r.log << "bad keymap" << std::endl;
        return;
    }
    // On the first keymap both old pointers are null, which the unref functions accept. The new
    // state starts without modifiers until the next Modifiers event.
    xkb_state_unref(r.state);
    xkb_keymap_unref(r.keymap);
    r.keymap = keymap;
    r.state = xkb_state_new(keymap);
    const char* layout = xkb_keymap_layout_get_name(keymap, 0);
    r.log << "layout: " << (layout != nullptr ? layout : "") << std::endl;
}

void Enter(void* data, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {
    static_cast<Recorder*>(data)->log << "focus: in" << std::endl;
}
void Leave(void* data, wl_keyboard*, std::uint32_t, wl_surface*) {
    static_cast<Recorder*>(data)->log << "focus: out" << std::endl;
}

// Logs only the changes between no key and some key: pressing A and B, then releasing both, gives
// "held: 1" at the first press and "held: 0" at the last release, with nothing in between.
void Key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
         std::uint32_t pressed) {
    auto& r = *static_cast<Recorder*>(data);
    const std::size_t heldBefore = r.held.size();
    if (pressed == WL_KEYBOARD_KEY_STATE_PRESSED) {
        r.held.insert(key);
        if (r.state != nullptr) {
            // Wayland sends evdev codes and xkb keycodes lie 8 higher: the A key, evdev 30, is
            // looked up as 38.
            const xkb_keycode_t code = key + 8;
            const xkb_keysym_t keysym = xkb_state_key_get_one_sym(r.state, code);
            // The call returns a negative value for a modifier the keymap lacks, so only a
            // positive result counts as CTRL being down.
            const bool ctrl = xkb_state_mod_name_is_active(r.state, XKB_MOD_NAME_CTRL,
                                                           XKB_STATE_MODS_EFFECTIVE) > 0;
            // Return is told by its keysym and before the CTRL test, since it is the one key that
            // still writes something with CTRL down.
            if (keysym == XKB_KEY_Return || keysym == XKB_KEY_KP_Enter) {
                Received(r, ctrl ? '\n' : '\r');
            } else if (!ctrl) {
                const std::uint32_t codepoint = xkb_state_key_get_utf32(r.state, code);
                // Drops control characters such as Backspace (0x08) and Escape (0x1B), Delete
                // (0x7F), and the 0 that xkb returns for keys without a character, such as Shift.
                if (codepoint >= 0x20 && codepoint != 0x7F) {
                    Received(r, codepoint);
                }
            }
        }
    } else {
        r.held.erase(key);
    }
    if (r.held.empty() != (heldBefore == 0)) {
        r.log << "held: " << r.held.size() << std::endl;
    }
}

void Modifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
               std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
    auto& r = *static_cast<Recorder*>(data);
    if (r.state != nullptr) {
        // The compositor's masks are taken as they are instead of being worked out from the key
        // events. The group goes in as the locked layout, so Key looks characters up in the layout
        // now active.
        xkb_state_update_mask(r.state, depressed, latched, locked, 0, 0, group);
    }
}

// Key repeat is left to the client and none is done here, so a key held down writes its character
// once.
void RepeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}

const wl_keyboard_listener kKeyboardListener = {Keymap, Enter, Leave, Key, Modifiers, RepeatInfo};

// Comes again whenever the seat changes; the null test keeps a repeated announcement from creating
// a second keyboard that would record each key twice.
void Capabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
    auto& r = *static_cast<Recorder*>(data);
    const bool hasKeyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    if (hasKeyboard && r.keyboard == nullptr) {
        r.keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(r.keyboard, &kKeyboardListener, &r);
    } else if (!hasKeyboard && r.keyboard != nullptr) {
        // The seat's last keyboard went away; a later one is a new wl_keyboard.
        wl_keyboard_release(r.keyboard);
        r.keyboard = nullptr;
        r.log << "keyboard gone" << std::endl;
    }
}

void SeatName(void*, wl_seat*, const char*) {}

const wl_seat_listener kSeatListener = {Capabilities, SeatName};

void Ping(void*, xdg_wm_base* base, std::uint32_t serial) {
    // A compositor may treat a client that leaves pings unanswered as hung.
    xdg_wm_base_pong(base, serial);
}

const xdg_wm_base_listener kWmBaseListener = {Ping};

// Runs during main's first roundtrip, once per global, and picks out the four that main then
// checks for. Only the first seat is used.
void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t version) {
    auto& r = *static_cast<Recorder*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        r.compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        r.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && r.seat == nullptr) {
        // Binding above the advertised version is a protocol error, hence the minimum: a
        // compositor offering 7 is bound at 5, one offering 4 at 4.
        r.seat = static_cast<wl_seat*>(
            wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, 5U)));
        wl_seat_add_listener(r.seat, &kSeatListener, &r);
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        r.wmBase =
            static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(r.wmBase, &kWmBaseListener, &r);
    }
}

void GlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

// A plain light window, so that a screenshot shows where it is.
wl_buffer* MakeBuffer(Recorder& r, int width, int height) {
    // Four bytes per pixel: 320 by 200 gives a stride of 1280 and a size of 256000 bytes.
    const int stride = width * 4;
    const int size = stride * height;
    const int fd = memfd_create("recorder", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) != 0) {
        return nullptr;
    }
    auto* pixels = static_cast<std::uint32_t*>(
        mmap(nullptr, static_cast<std::size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    for (int i = 0; i < width * height; ++i) {
        // XRGB8888 ignores the top byte; the other three are red, green and blue.
        pixels[i] = 0xFFE8F0D8;
    }
    munmap(pixels, static_cast<std::size_t>(size));
    wl_shm_pool* pool = wl_shm_create_pool(r.shm, fd, size);
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive, so the pool and the descriptor can go at once.
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

void SurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
    auto& r = *static_cast<Recorder*>(data);
    xdg_surface_ack_configure(surface, serial);
    // A buffer may be attached only after the first configure has been acknowledged. Later ones
    // are just acknowledged, so the window keeps its 320 by 200 size.
    if (!r.configured) {
        r.configured = true;
        wl_surface_attach(r.surface, MakeBuffer(r, 320, 200), 0, 0);
        wl_surface_commit(r.surface);
    }
}

const xdg_surface_listener kSurfaceListener = {SurfaceConfigure};

void ToplevelConfigure(void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {}
void ToplevelClose(void*, xdg_toplevel*) {
    stopping = 1;
}

// The two null entries are for events of later xdg_wm_base versions; Global binds version 1, so
// they are not sent.
const xdg_toplevel_listener kToplevelListener = {ToplevelConfigure, ToplevelClose, nullptr,
                                                 nullptr};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: wayland_recorder TITLE APP_ID LOG\n";
        return 2;
    }
    Recorder r;
    r.log.open(argv[3], std::ios::app);
    r.text.open(std::string(argv[3]) + ".text", std::ios::app);
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr || !r.log || !r.text) {
        std::cerr << "wayland_recorder: no compositor or no log\n";
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &r);
    // Waits until the compositor has announced its globals, so the pointers tested next are filled
    // in.
    wl_display_roundtrip(display);
    if (r.compositor == nullptr || r.shm == nullptr || r.wmBase == nullptr || r.seat == nullptr) {
        std::cerr << "wayland_recorder: the compositor lacks a needed global\n";
        return 1;
    }
    r.surface = wl_compositor_create_surface(r.compositor);
    xdg_surface* shellSurface = xdg_wm_base_get_xdg_surface(r.wmBase, r.surface);
    xdg_surface_add_listener(shellSurface, &kSurfaceListener, &r);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(shellSurface);
    xdg_toplevel_add_listener(toplevel, &kToplevelListener, &r);
    xdg_toplevel_set_title(toplevel, argv[1]);
    xdg_toplevel_set_app_id(toplevel, argv[2]);
    // This commit has no buffer: it asks for the first configure, and SurfaceConfigure then
    // attaches the picture. The toplevel role has to be set before it.
    wl_surface_commit(r.surface);

    struct sigaction action {};
    action.sa_handler = [](int) { stopping = 1; };
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    while (stopping == 0) {
        // Reading can be prepared only when the queue is empty, so events already queued are
        // dispatched first.
        while (wl_display_prepare_read(display) != 0) {
            wl_display_dispatch_pending(display);
        }
        // Requests made by the callbacks sit in a client-side buffer; without this the compositor
        // might never get them while poll waits.
        wl_display_flush(display);
        pollfd fd{wl_display_get_fd(display), POLLIN, 0};
        // The timeout covers a signal that lands between the loop test and poll. One that lands
        // during poll makes it return -1, and the loop test then ends the program.
        if (poll(&fd, 1, 200) <= 0) {
            // A prepared read must be either carried out or cancelled.
            wl_display_cancel_read(display);
            continue;
        }
        if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0) {
            r.log << "disconnected: " << std::strerror(errno) << std::endl;
            return 1;
        }
        if (r.configured && !r.shown) {
            r.shown = true;
            r.log << "ready" << std::endl;
        }
    }
    return 0;
}
