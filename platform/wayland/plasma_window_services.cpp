#include "platform/wayland/plasma_window_services.h"

#include <wayland-client.h>

#include <vector>

#include "plasma-window-management-client-protocol.h"
#include "platform/cp1252_text.h"
#include "platform/text_buffer.h"

namespace lk {
namespace {

using Window = PlasmaWindowServices::Window;

Window& Of(void* data) {
    return *static_cast<Window*>(data);
}

void TitleChanged(void* data, org_kde_plasma_window* /*window*/, const char* title) {
    Of(data).title = title;
}

void AppIdChanged(void* data, org_kde_plasma_window* /*window*/, const char* appId) {
    Of(data).appId = appId;
}

void StateChanged(void* data, org_kde_plasma_window* /*window*/, std::uint32_t flags) {
    Of(data).active = (flags & ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_ACTIVE) != 0;
}

void Unmapped(void* data, org_kde_plasma_window* /*window*/) {
    Of(data).owner->OnUnmapped(Of(data));
}

void InitialState(void* data, org_kde_plasma_window* /*window*/) {
    Of(data).complete = true;
}

// What the window list says beyond titles, application ids and the active mark.
void VirtualDesktopChanged(void* /*data*/, org_kde_plasma_window* /*window*/,
                           std::int32_t /*number*/) {}
void IconNameChanged(void* /*data*/, org_kde_plasma_window* /*window*/, const char* /*name*/) {}
void ParentWindow(void* /*data*/, org_kde_plasma_window* /*window*/,
                  org_kde_plasma_window* /*parent*/) {}
void Geometry(void* /*data*/, org_kde_plasma_window* /*window*/, std::int32_t /*x*/,
              std::int32_t /*y*/, std::uint32_t /*width*/, std::uint32_t /*height*/) {}
void IconChanged(void* /*data*/, org_kde_plasma_window* /*window*/) {}
void PidChanged(void* /*data*/, org_kde_plasma_window* /*window*/, std::uint32_t /*pid*/) {}
void DesktopOrActivity(void* /*data*/, org_kde_plasma_window* /*window*/, const char* /*id*/) {}
void ApplicationMenu(void* /*data*/, org_kde_plasma_window* /*window*/, const char* /*service*/,
                     const char* /*path*/) {}

const org_kde_plasma_window_listener kWindowListener = {
    .title_changed = TitleChanged,
    .app_id_changed = AppIdChanged,
    .state_changed = StateChanged,
    .virtual_desktop_changed = VirtualDesktopChanged,
    .themed_icon_name_changed = IconNameChanged,
    .unmapped = Unmapped,
    .initial_state = InitialState,
    .parent_window = ParentWindow,
    .geometry = Geometry,
    .icon_changed = IconChanged,
    .pid_changed = PidChanged,
    .virtual_desktop_entered = DesktopOrActivity,
    .virtual_desktop_left = DesktopOrActivity,
    .application_menu = ApplicationMenu,
    .activity_entered = DesktopOrActivity,
    .activity_left = DesktopOrActivity,
    .resource_name_changed = IconNameChanged,
};

void ShowDesktopChanged(void* /*data*/, org_kde_plasma_window_management* /*manager*/,
                        std::uint32_t /*state*/) {}
// Sent instead of window_with_uuid to clients bound below version 13 only.
void WindowById(void* /*data*/, org_kde_plasma_window_management* /*manager*/,
                std::uint32_t /*id*/) {}
void StackingOrder(void* /*data*/, org_kde_plasma_window_management* /*manager*/,
                   wl_array* /*ids*/) {}
void StackingOrderByUuid(void* /*data*/, org_kde_plasma_window_management* /*manager*/,
                         const char* /*uuids*/) {}

void WindowWithUuid(void* data, org_kde_plasma_window_management* /*manager*/, std::uint32_t /*id*/,
                    const char* uuid) {
    static_cast<PlasmaWindowServices*>(data)->OnWindow(uuid);
}

const org_kde_plasma_window_management_listener kManagerListener = {
    .show_desktop_changed = ShowDesktopChanged,
    .window = WindowById,
    .stacking_order_changed = StackingOrder,
    .stacking_order_uuid_changed = StackingOrderByUuid,
    .window_with_uuid = WindowWithUuid,
};

HWND ToHandle(std::uintptr_t id) {
    return reinterpret_cast<HWND>(id);
}

std::uintptr_t ToId(HWND window) {
    return reinterpret_cast<std::uintptr_t>(window);
}

}  // namespace

PlasmaWindowServices::PlasmaWindowServices(WaylandConnection& connection)
    : connection_(connection) {
    const auto lock = connection_.Lock();
    manager_ = connection_.BindPlasmaWindows();
    if (manager_ != nullptr) {
        org_kde_plasma_window_management_add_listener(manager_, &kManagerListener, this);
        // The first round trip announces the windows, the second brings what each one is.
        connection_.Roundtrip();
        connection_.Roundtrip();
    }
}

PlasmaWindowServices::~PlasmaWindowServices() {
    const auto lock = connection_.Lock();
    for (const auto& [id, window] : windows_) {
        org_kde_plasma_window_destroy(window->handle);
    }
    if (manager_ != nullptr) {
        org_kde_plasma_window_management_destroy(manager_);
    }
}

bool PlasmaWindowServices::Available() const {
    return manager_ != nullptr;
}

void PlasmaWindowServices::OnWindow(const char* uuid) {
    auto window = std::make_unique<Window>();
    window->owner = this;
    window->id = nextId_++;
    window->handle = org_kde_plasma_window_management_get_window_by_uuid(manager_, uuid);
    org_kde_plasma_window_add_listener(window->handle, &kWindowListener, window.get());
    windows_[window->id] = std::move(window);
}

void PlasmaWindowServices::OnUnmapped(Window& window) {
    org_kde_plasma_window_destroy(window.handle);
    windows_.erase(window.id);
}

HWND PlasmaWindowServices::GetForegroundWindow() {
    const auto lock = connection_.Lock();
    connection_.Roundtrip();
    for (const auto& [id, window] : windows_) {
        if (window->complete && window->active) {
            return ToHandle(id);
        }
    }
    return nullptr;
}

BOOL PlasmaWindowServices::SetForegroundWindow(HWND window) {
    const auto lock = connection_.Lock();
    const auto found = windows_.find(ToId(window));
    if (found == windows_.end()) {
        return FALSE;
    }
    org_kde_plasma_window_set_state(found->second->handle,
                                    ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_ACTIVE,
                                    ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_ACTIVE);
    return connection_.Roundtrip() ? TRUE : FALSE;
}

BOOL PlasmaWindowServices::EnumWindows(WNDENUMPROC callback, LPARAM parameter) {
    if (callback == nullptr) {
        return FALSE;
    }
    std::vector<std::uintptr_t> ids;
    {
        const auto lock = connection_.Lock();
        connection_.Roundtrip();
        for (const auto& [id, window] : windows_) {
            if (window->complete) {
                ids.push_back(id);
            }
        }
    }
    // The callbacks ask for texts, which take the lock themselves.
    for (const std::uintptr_t id : ids) {
        if (callback(ToHandle(id), parameter) == 0) {
            break;
        }
    }
    return TRUE;
}

BOOL PlasmaWindowServices::EnumChildWindows(HWND parent, WNDENUMPROC callback,
                                            LPARAM /*parameter*/) {
    const auto lock = connection_.Lock();
    return callback != nullptr && windows_.count(ToId(parent)) != 0 ? TRUE : FALSE;
}

bool PlasmaWindowServices::Texts(HWND window, std::string* title, std::string* appId) {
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

int PlasmaWindowServices::GetWindowTextA(HWND window, char* buffer, int maxCount) {
    std::string title;
    Texts(window, &title, nullptr);
    return CopyTextToBuffer(title, buffer, maxCount < 0 ? 0 : static_cast<std::size_t>(maxCount));
}

int PlasmaWindowServices::GetClassNameA(HWND window, char* buffer, int maxCount) {
    std::string appId;
    Texts(window, nullptr, &appId);
    return CopyTextToBuffer(appId, buffer, maxCount < 0 ? 0 : static_cast<std::size_t>(maxCount));
}

LRESULT PlasmaWindowServices::SendMessageTimeoutA(HWND window, UINT message, WPARAM wParam,
                                                  LPARAM lParam, UINT /*flags*/, UINT /*timeoutMs*/,
                                                  DWORD_PTR* result) {
    std::string title;
    if (message != WM_GETTEXT || !Texts(window, &title, nullptr)) {
        return 0;
    }
    const int copied = CopyTextToBuffer(title, reinterpret_cast<char*>(lParam), wParam);
    if (result != nullptr) {
        *result = static_cast<DWORD_PTR>(copied);
    }
    return 1;
}

DWORD PlasmaWindowServices::CharLowerBuffA(char* text, DWORD length) {
    if (text == nullptr) {
        return 0;
    }
    for (DWORD i = 0; i < length; ++i) {
        text[i] = static_cast<char>(LowerCp1252(static_cast<unsigned char>(text[i])));
    }
    return length;
}

}  // namespace lk
