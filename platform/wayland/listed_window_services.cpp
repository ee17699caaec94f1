/*
 * Answers window calls in the Win32 manner from a map of windows kept up to date by the
 * compositor's events. A handle is the number Add gave the window, not an address, so it is looked
 * up in the map under the connection's lock, and one whose window is gone is simply not found.
 * Finding the foreground window and listing windows make a round trip first, to take in pending
 * events; the texts come straight from the map.
 */
#include "platform/wayland/listed_window_services.h"

#include <vector>

#include "platform/cp1252_text.h"
#include "platform/text_buffer.h"

namespace lk {
namespace {

// Numbers start at 1, so a null handle never names a window.
HWND ToHandle(std::uintptr_t id) {
    return reinterpret_cast<HWND>(id);
}

std::uintptr_t ToId(HWND window) {
    return reinterpret_cast<std::uintptr_t>(window);
}

}  // namespace

ListedWindowServices::Window& ListedWindowServices::Add(std::unique_ptr<Window> window) {
    window->owner = this;
    window->id = nextId_++;
    // Taken before the move empties the pointer; the window itself stays where it is, so the
    // reference holds until the window is removed.
    Window& added = *window;
    windows_[added.id] = std::move(window);
    return added;
}

HWND ListedWindowServices::GetForegroundWindow() {
    const auto lock = connection_.Lock();
    // If the round trip fails, the answer comes from the list as last known.
    connection_.Roundtrip();
    for (const auto& [id, window] : windows_) {
        if (window->complete && window->active) {
            return ToHandle(id);
        }
    }
    return nullptr;
}

BOOL ListedWindowServices::SetForegroundWindow(HWND window) {
    const auto lock = connection_.Lock();
    const auto found = windows_.find(ToId(window));
    if (found == windows_.end() || !Activate(*found->second)) {
        return FALSE;
    }
    // TRUE means that the compositor has handled the request, not that the window did become
    // active.
    return connection_.Roundtrip() ? TRUE : FALSE;
}

BOOL ListedWindowServices::EnumWindows(WNDENUMPROC callback, LPARAM parameter) {
    if (callback == nullptr) {
        return FALSE;
    }
    // The ids are copied so that the list may change while the callbacks run. A window that goes
    // away in between is still passed to the callback, but its texts are then empty.
    std::vector<std::uintptr_t> ids;
    {
        const auto lock = connection_.Lock();
        // Without a list the walk fails, as it does on a desktop that keeps its windows to
        // itself: the program can tell that no target window will ever be found.
        if (!Available()) {
            return FALSE;
        }
        connection_.Roundtrip();
        for (const auto& [id, window] : windows_) {
            if (window->complete) {
                ids.push_back(id);
            }
        }
    }
    // The callbacks ask for texts, which take the lock themselves.
    for (const std::uintptr_t id : ids) {
        // A callback that returns 0 ends the walk early, and the result is still TRUE.
        if (callback(ToHandle(id), parameter) == 0) {
            break;
        }
    }
    return TRUE;
}

BOOL ListedWindowServices::EnumChildWindows(HWND parent, WNDENUMPROC callback,
                                            LPARAM /*parameter*/) {
    const auto lock = connection_.Lock();
    // The callback is never called, as there are no children to pass: TRUE stands for a listed
    // parent with none, FALSE for an unknown parent or a null callback.
    return callback != nullptr && windows_.count(ToId(parent)) != 0 ? TRUE : FALSE;
}

bool ListedWindowServices::Texts(HWND window, std::string* title, std::string* appId) {
    const auto lock = connection_.Lock();
    const auto found = windows_.find(ToId(window));
    if (found == windows_.end()) {
        return false;
    }
    if (title != nullptr) {
        *title = Utf8ToCp1252(found->second->title);
    }
    if (appId != nullptr) {
        *appId = Utf8ToCp1252(found->second->appId);
    }
    return true;
}

int ListedWindowServices::GetWindowTextA(HWND window, char* buffer, int maxCount) {
    std::string title;
    Texts(window, &title, nullptr);
    // A negative count becomes 0; cast directly, -1 would turn into the largest possible size.
    return CopyTextToBuffer(title, buffer, maxCount < 0 ? 0 : static_cast<std::size_t>(maxCount));
}

int ListedWindowServices::GetClassNameA(HWND window, char* buffer, int maxCount) {
    std::string appId;
    Texts(window, nullptr, &appId);
    return CopyTextToBuffer(appId, buffer, maxCount < 0 ? 0 : static_cast<std::size_t>(maxCount));
}

LRESULT ListedWindowServices::SendMessageTimeoutA(HWND window, UINT message, WPARAM wParam,
                                                  LPARAM lParam, UINT /*flags*/, UINT /*timeoutMs*/,
                                                  DWORD_PTR* result) {
    std::string title;
    // WM_GETTEXT is the one message answered: wParam is the size of the buffer and lParam its
    // address. The flags and the timeout play no part, since the title is already in memory.
    if (message != WM_GETTEXT || !Texts(window, &title, nullptr)) {
        return 0;
    }
    const int copied = CopyTextToBuffer(title, reinterpret_cast<char*>(lParam), wParam);
    if (result != nullptr) {
        *result = static_cast<DWORD_PTR>(copied);
    }
    // The length goes out through result, so an empty title (1, with length 0) can be told from a
    // window that is gone (0).
    return 1;
}

DWORD ListedWindowServices::CharLowerBuffA(char* text, DWORD length) {
    return static_cast<DWORD>(LowerCp1252Text(text, length));
}

}  // namespace lk
