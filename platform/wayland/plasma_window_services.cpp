#include "platform/wayland/plasma_window_services.h"

#include <wayland-client.h>

#include "plasma-window-management-client-protocol.h"

namespace lk {
namespace {

using PlasmaWindow = PlasmaWindowServices::PlasmaWindow;

// Windows are announced by identifier from version 13 on; 16 is KWin 5.27's, the last version
// whose requests and events protocols/plasma-window-management.xml describes.
constexpr std::uint32_t kPlasmaWindowsFirstVersion = 13;
constexpr std::uint32_t kPlasmaWindowsLastVersion = 16;

// The data is the PlasmaWindow that OnWindow gave to the listener. Its address holds for the
// window's life, since moving the unique_ptr into the map does not move the object.
PlasmaWindow& Of(void* data) {
    return *static_cast<PlasmaWindow*>(data);
}

void TitleChanged(void* data, org_kde_plasma_window* /*window*/, const char* title) {
    Of(data).title = title;
}

void AppIdChanged(void* data, org_kde_plasma_window* /*window*/, const char* appId) {
    Of(data).appId = appId;
}

void StateChanged(void* data, org_kde_plasma_window* /*window*/, std::uint32_t flags) {
    // The flags carry the whole state each time, so a missing bit clears the mark on a window that
    // has lost the focus.
    Of(data).active = (flags & ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_ACTIVE) != 0;
}

void Unmapped(void* data, org_kde_plasma_window* /*window*/) {
    // The downcast holds because these listeners are attached only by PlasmaWindowServices, which
    // becomes the owner in Add. The call frees the window, so nothing may touch the data after it.
    static_cast<PlasmaWindowServices*>(Of(data).owner)->OnUnmapped(Of(data));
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

// Every event needs a function here, even an empty one: libwayland aborts the program when an
// event arrives whose slot is null. Events with the same signature share a handler.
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
// Stacking is not followed: windows are enumerated by their number, not from front to back.
void StackingOrder(void* /*data*/, org_kde_plasma_window_management* /*manager*/,
                   wl_array* /*ids*/) {}
void StackingOrderByUuid(void* /*data*/, org_kde_plasma_window_management* /*manager*/,
                         const char* /*uuids*/) {}

void WindowWithUuid(void* data, org_kde_plasma_window_management* /*manager*/, std::uint32_t /*id*/,
                    const char* uuid) {
    // The uuid is what OnWindow asks for the window by; the numeric id beside it is not used.
    static_cast<PlasmaWindowServices*>(data)->OnWindow(uuid);
}

const org_kde_plasma_window_management_listener kManagerListener = {
    .show_desktop_changed = ShowDesktopChanged,
    .window = WindowById,
    .stacking_order_changed = StackingOrder,
    .stacking_order_uuid_changed = StackingOrderByUuid,
    .window_with_uuid = WindowWithUuid,
};

}  // namespace

PlasmaWindowServices::PlasmaWindowServices(WaylandConnection& connection)
    : ListedWindowServices(connection) {
    const auto lock = connection_.Lock();
    // Granted like fake input; it announces every window as soon as it is bound, so it is bound
    // once the listener is ready.
    manager_ = connection_.Bind<org_kde_plasma_window_management>(
        org_kde_plasma_window_management_interface, kPlasmaWindowsFirstVersion,
        kPlasmaWindowsLastVersion);
    if (manager_ != nullptr) {
        org_kde_plasma_window_management_add_listener(manager_, &kManagerListener, this);
        // The first round trip announces the windows, the second brings what each one is.
        connection_.Roundtrip();
        connection_.Roundtrip();
    }
}

PlasmaWindowServices::~PlasmaWindowServices() {
    const auto lock = connection_.Lock();
    // The window objects go before the manager, and before the base class frees the entries that
    // their listeners point to. Without a manager the list is empty and the loop does nothing.
    for (const auto& [id, window] : windows_) {
        org_kde_plasma_window_destroy(static_cast<PlasmaWindow&>(*window).handle);
    }
    if (manager_ != nullptr) {
        org_kde_plasma_window_management_destroy(manager_);
    }
}

bool PlasmaWindowServices::Available() const {
    return manager_ != nullptr;
}

void PlasmaWindowServices::OnWindow(const char* uuid) {
    auto window = std::make_unique<PlasmaWindow>();
    // Until KWin has sent everything it knows, the window is not listed.
    window->complete = false;
    // The answer's events cannot run before the listener is attached in the next step, since they
    // wait for a later dispatch and the lock is held here.
    window->handle = org_kde_plasma_window_management_get_window_by_uuid(manager_, uuid);
    // The plain pointer has to be taken before the move below, which leaves the unique_ptr empty.
    org_kde_plasma_window_add_listener(window->handle, &kWindowListener, window.get());
    Add(std::move(window));
}

void PlasmaWindowServices::OnUnmapped(PlasmaWindow& window) {
    // The protocol object goes first, since its listener data is the window that Remove frees. The
    // reference is dead once Remove returns.
    org_kde_plasma_window_destroy(window.handle);
    Remove(window);
}

bool PlasmaWindowServices::Activate(Window& window) {
    // The first flag names the bits to change and the second gives their new values, so only the
    // active bit is set and the window's other states stay as they are.
    org_kde_plasma_window_set_state(static_cast<PlasmaWindow&>(window).handle,
                                    ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_ACTIVE,
                                    ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_ACTIVE);
    // The request is only queued at this point; the round trip in SetForegroundWindow sends it and
    // waits.
    return true;
}

}  // namespace lk
