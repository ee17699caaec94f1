/*
 * Answers Windows-style window queries from what the X server holds, and moves the focus on
 * request. ReadProperty is the base: HasWindowManager uses it to choose between the manager's
 * window list and a walk of the window tree, and ClientWindows hands the outcome to EnumWindows
 * and TopLevelOf. Only the atoms are kept between calls, so answers follow the server's current
 * state. A window that vanishes between two requests yields an empty result, which relies on the
 * error handler that XConnection::Open installs.
 */
#include "platform/x11/x11_window_services.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/cp1252_text.h"
#include "platform/text_buffer.h"

namespace lk {
namespace {

// The XID is carried in the pointer's bits and is no address to dereference. None is 0, so it
// becomes the null handle, and ToWindow turns null back into None.
HWND ToHandle(Window window) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
}

Window ToWindow(HWND handle) {
    return static_cast<Window>(reinterpret_cast<std::uintptr_t>(handle));
}

// One property as the server holds it: bytes for format 8, one `long` per item for format 32.
struct Property {
    Atom type = None;
    int format = 0;
    std::vector<unsigned char> bytes;
    std::vector<unsigned long> items;
};

// Yields nothing when the property is absent or the window is gone. A property of another type
// than `type` still comes back, with its real type but no data, so callers check the type or test
// for emptiness.
std::optional<Property> ReadProperty(Display* display, Window window, Atom name, Atom type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // Titles and window lists are far below this bound; it only keeps a hostile client from
    // making us copy megabytes.
    constexpr long kMaxLongs = 1 << 16;
    // The length is counted in 32-bit units, so at most 65536 * 4 = 262144 bytes are read. A
    // longer value is cut there, as `remaining` is not looked at.
    if (XGetWindowProperty(display, window, name, 0, kMaxLongs, False, type, &actualType, &format,
                           &count, &remaining, &data) != Success ||
        actualType == None) {
        if (data != nullptr) {
            XFree(data);
        }
        return std::nullopt;
    }
    Property property{actualType, format, {}, {}};
    if (format == 8) {
        property.bytes.assign(data, data + count);
    } else if (format == 32) {
        // Xlib widens format 32 items to `long`, also where that has 64 bits; stepping through the
        // data in 32-bit units would split each item in two.
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        property.items.assign(longs, longs + count);
    }
    XFree(data);
    return property;
}

}  // namespace

// An atom keeps its value while the server runs, so interning the names once spares a round trip
// on later reads.
X11WindowServices::X11WindowServices(XConnection& connection)
    : connection_(connection),
      display_(connection.display()),
      clientList_(connection.Intern("_NET_CLIENT_LIST")),
      activeWindow_(connection.Intern("_NET_ACTIVE_WINDOW")),
      netWmName_(connection.Intern("_NET_WM_NAME")),
      utf8String_(connection.Intern("UTF8_STRING")),
      wmState_(connection.Intern("WM_STATE")),
      supportingWmCheck_(connection.Intern("_NET_SUPPORTING_WM_CHECK")) {}

bool X11WindowServices::HasProperty(Window window, Atom property) {
    return ReadProperty(display_, window, property, AnyPropertyType).has_value();
}

// Asked anew on each call, so a manager that starts or exits while we run is noticed. If the root
// names window 0x400001, that window must carry the same property with the value 0x400001.
bool X11WindowServices::HasWindowManager() {
    const auto check = ReadProperty(display_, connection_.root(), supportingWmCheck_, XA_WINDOW);
    if (!check || check->items.empty()) {
        return false;
    }
    // A manager that died leaves the property behind; its check window then names itself no
    // more.
    const auto self = ReadProperty(display_, check->items[0], supportingWmCheck_, XA_WINDOW);
    return self && !self->items.empty() && self->items[0] == check->items[0];
}

// Depth first, each window ahead of its own children: for children B and C, with D inside B, the
// result is B, D, C. A window that is already gone adds nothing below it.
std::vector<Window> X11WindowServices::Descendants(Window window) {
    std::vector<Window> result;
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display_, window, &root, &parent, &children, &count) == 0) {
        return result;
    }
    // Copied so that Xlib's array can be freed before the recursion. Without children the pointer
    // is null and the count 0, which gives an empty vector.
    const std::vector<Window> direct(children, children + count);
    if (children != nullptr) {
        XFree(children);
    }
    for (const Window child : direct) {
        result.push_back(child);
        const auto below = Descendants(child);
        result.insert(result.end(), below.begin(), below.end());
    }
    return result;
}

// A reparenting manager puts the client inside a frame window, so WM_STATE may sit some levels
// below the root's child. The first carrier in Descendants' order wins.
std::optional<Window> X11WindowServices::ClientBelow(Window window) {
    if (HasProperty(window, wmState_)) {
        return window;
    }
    for (const Window inner : Descendants(window)) {
        if (HasProperty(inner, wmState_)) {
            return inner;
        }
    }
    return std::nullopt;
}

std::vector<Window> X11WindowServices::ClientWindows() {
    if (HasWindowManager()) {
        const auto list = ReadProperty(display_, connection_.root(), clientList_, XA_WINDOW);
        // A list that is present but empty is returned as it is; only a missing one leads on to
        // the tree walk.
        if (list) {
            return {list->items.begin(), list->items.end()};
        }
    }
    std::vector<Window> clients;
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display_, connection_.root(), &root, &parent, &children, &count) == 0) {
        return clients;
    }
    const std::vector<Window> topLevel(children, children + count);
    if (children != nullptr) {
        XFree(children);
    }
    // Override-redirect windows such as menus and tooltips normally carry no WM_STATE, and so drop
    // out here.
    for (const Window window : topLevel) {
        if (const auto client = ClientBelow(window)) {
            clients.push_back(*client);
        }
    }
    return clients;
}

// Climbs from parent to parent until it meets a client, since the focus often lies on a window
// inside one. The client list is read once, before the climb.
Window X11WindowServices::TopLevelOf(Window window) {
    const auto clients = ClientWindows();
    for (Window at = window; at != None && at != connection_.root();) {
        if (std::find(clients.begin(), clients.end(), at) != clients.end()) {
            return at;
        }
        Window root = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        // The window vanished during the climb; the caller gets back the one it asked about.
        if (XQueryTree(display_, at, &root, &parent, &children, &count) == 0) {
            break;
        }
        if (children != nullptr) {
            XFree(children);
        }
        at = parent;
    }
    return window;
}

HWND X11WindowServices::GetForegroundWindow() {
    if (HasWindowManager()) {
        const auto active = ReadProperty(display_, connection_.root(), activeWindow_, XA_WINDOW);
        // The manager stores None while no window is active; the input focus then decides.
        if (active && !active->items.empty() && active->items[0] != None) {
            return ToHandle(active->items[0]);
        }
    }
    Window focus = None;
    int revertTo = 0;
    XGetInputFocus(display_, &focus, &revertTo);
    // PointerRoot is a special focus mode and no window ID, so it must not become a handle.
    if (focus == None || focus == PointerRoot) {
        return nullptr;
    }
    return ToHandle(TopLevelOf(focus));
}

// TRUE means the window was seen in the foreground, not merely that the request went out. The
// handle should be a client window, as that is what GetForegroundWindow reports.
BOOL X11WindowServices::SetForegroundWindow(HWND handle) {
    const Window window = ToWindow(handle);
    if (window == None) {
        return FALSE;
    }
    const bool sent = connection_.Checked([&] {
        if (HasWindowManager()) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = activeWindow_;
            event.xclient.format = 32;
            // Source 2, a pager: the request stands for the user's choice, which managers honour
            // where they would refuse an application's own request to take the focus.
            event.xclient.data.l[0] = 2;
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent(display_, connection_.root(), False,
                       SubstructureRedirectMask | SubstructureNotifyMask, &event);
        } else {
            XRaiseWindow(display_, window);
            // The server refuses the focus to a window that is not viewable; Checked turns that
            // error into false.
            XSetInputFocus(display_, window, RevertToParent, CurrentTime);
        }
    });
    if (!sent) {
        return FALSE;
    }
    // The foreground is compared before the clock, so at least one look is taken. With pauses of 2
    // ms, 250 ms allow about 125 looks at most.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kActivationWaitMs);
    for (;;) {
        if (GetForegroundWindow() == handle) {
            return TRUE;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return FALSE;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The windows are collected before the first callback, so a callback may open or close windows
// without disturbing the loop, though a later handle may already be dead. A callback returning 0
// ends the walk, and the result is still TRUE.
BOOL X11WindowServices::EnumWindows(WNDENUMPROC callback, LPARAM parameter) {
    if (callback == nullptr) {
        return FALSE;
    }
    for (const Window window : ClientWindows()) {
        if (callback(ToHandle(window), parameter) == 0) {
            break;
        }
    }
    return TRUE;
}

// Reports windows at any depth below the parent, not just its direct children. A null parent is
// refused, not taken for the desktop.
BOOL X11WindowServices::EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM parameter) {
    if (callback == nullptr || ToWindow(parent) == None) {
        return FALSE;
    }
    for (const Window child : Descendants(ToWindow(parent))) {
        if (callback(ToHandle(child), parameter) == 0) {
            break;
        }
    }
    return TRUE;
}

std::string X11WindowServices::Title(Window window) {
    // The type and format are checked because a property of another type arrives without bytes and
    // would pass for an empty title. A proper but empty UTF-8 name is final and does not fall back
    // to WM_NAME.
    if (const auto name = ReadProperty(display_, window, netWmName_, utf8String_);
        name && name->type == utf8String_ && name->format == 8) {
        return Utf8ToCp1252(
            {reinterpret_cast<const char*>(name->bytes.data()), name->bytes.size()});
    }
    XTextProperty text{};
    if (XGetWMName(display_, window, &text) == 0 || text.value == nullptr) {
        return {};
    }
    std::string result;
    if (text.encoding == XA_STRING) {
        // Latin-1; the C1 controls have no place in the code page.
        for (unsigned long i = 0; i < text.nitems; ++i) {
            const unsigned char byte = text.value[i];
            // Outside 0x80 to 0x9F both encodings agree, so 0xE9 stays é. 0x85 is a control in
            // Latin-1 but an ellipsis in Windows-1252, so copying it would invent a character.
            result.push_back(byte >= 0x80 && byte < 0xA0 ? '?' : static_cast<char>(byte));
        }
    } else {
        char** list = nullptr;
        int count = 0;
        // Errors are negative; a positive result counts characters that could not be converted,
        // and the text is still usable then.
        if (Xutf8TextPropertyToTextList(display_, &text, &list, &count) >= Success &&
            list != nullptr) {
            for (int i = 0; i < count; ++i) {
                result += Utf8ToCp1252(list[i]);
            }
            XFreeStringList(list);
        }
    }
    XFree(text.value);
    return result;
}

std::string X11WindowServices::ClassName(Window window) {
    XClassHint hint{};
    if (XGetClassHint(display_, window, &hint) == 0) {
        return {};
    }
    // WM_CLASS holds an instance name and a class name, and the class is the one reported. Xlib
    // allocates the two strings separately, so both are freed, after the copy is made.
    std::string result = hint.res_class != nullptr ? Utf8ToCp1252(hint.res_class) : std::string();
    if (hint.res_name != nullptr) {
        XFree(hint.res_name);
    }
    if (hint.res_class != nullptr) {
        XFree(hint.res_class);
    }
    return result;
}

// A negative maxCount becomes 0; cast straight to size_t, -1 would turn into the largest size
// there is.
int X11WindowServices::GetWindowTextA(HWND window, char* buffer, int maxCount) {
    return CopyTextToBuffer(Title(ToWindow(window)), buffer,
                            static_cast<std::size_t>(std::max(maxCount, 0)));
}

int X11WindowServices::GetClassNameA(HWND window, char* buffer, int maxCount) {
    return CopyTextToBuffer(ClassName(ToWindow(window)), buffer,
                            static_cast<std::size_t>(std::max(maxCount, 0)));
}

// For WM_GETTEXT, wParam is the size of the buffer and lParam its address. The return value 1 says
// the message was answered, also for an empty title; the copied length goes to `result`.
LRESULT X11WindowServices::SendMessageTimeoutA(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam, UINT /*flags*/, UINT /*timeoutMs*/,
                                               DWORD_PTR* result) {
    if (message != WM_GETTEXT || ToWindow(window) == None) {
        return 0;
    }
    const int copied =
        CopyTextToBuffer(Title(ToWindow(window)), reinterpret_cast<char*>(lParam), wParam);
    if (result != nullptr) {
        *result = static_cast<DWORD_PTR>(copied);
    }
    return 1;
}

DWORD X11WindowServices::CharLowerBuffA(char* text, DWORD length) {
    return static_cast<DWORD>(LowerCp1252Text(text, length));
}

}  // namespace lk
