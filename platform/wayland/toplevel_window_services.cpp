#include "platform/wayland/toplevel_window_services.h"

#include <wayland-client.h>

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace lk {
namespace {

using Toplevel = ToplevelWindowServices::Toplevel;

constexpr std::uint32_t kActivatedState = ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED;
// The last version whose requests and events protocols/ describes.
constexpr std::uint32_t kToplevelsLastVersion = 3;

void Title(void* data, zwlr_foreign_toplevel_handle_v1* /*handle*/, const char* title) {
    static_cast<Toplevel*>(data)->title = title;
}

void AppId(void* data, zwlr_foreign_toplevel_handle_v1* /*handle*/, const char* appId) {
    static_cast<Toplevel*>(data)->appId = appId;
}

// libwayland aborts when an event arrives whose listener entry is null, so events that are of no
// use here still need an empty handler.
void OutputEnter(void* /*data*/, zwlr_foreign_toplevel_handle_v1* /*handle*/,
                 wl_output* /*output*/) {}

void OutputLeave(void* /*data*/, zwlr_foreign_toplevel_handle_v1* /*handle*/,
                 wl_output* /*output*/) {}

// Each event carries the whole set of current states, so the flag is worked out afresh: an empty
// array makes the window inactive. The array's size is in bytes, so 8 bytes are two states.
void State(void* data, zwlr_foreign_toplevel_handle_v1* /*handle*/, wl_array* states) {
    bool activated = false;
    const auto* state = static_cast<const std::uint32_t*>(states->data);
    for (std::size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i) {
        activated = activated || state[i] == kActivatedState;
    }
    static_cast<Toplevel*>(data)->active = activated;
}

void Done(void* /*data*/, zwlr_foreign_toplevel_handle_v1* /*handle*/) {}

void Parent(void* /*data*/, zwlr_foreign_toplevel_handle_v1* /*handle*/,
            zwlr_foreign_toplevel_handle_v1* /*parent*/) {}

}  // namespace

ToplevelWindowServices::ToplevelWindowServices(WaylandConnection& connection)
    : ListedWindowServices(connection) {
    static const zwlr_foreign_toplevel_manager_v1_listener listener = {
        .toplevel = &ToplevelWindowServices::Announced,
        .finished = &ToplevelWindowServices::Finished,
    };
    const auto lock = connection_.Lock();
    // The window list announces every window as soon as it is bound: bound once the listener
    // is ready.
    manager_ = connection_.Bind<zwlr_foreign_toplevel_manager_v1>(
        zwlr_foreign_toplevel_manager_v1_interface, 1, kToplevelsLastVersion);
    if (manager_ != nullptr) {
        available_ = true;
        zwlr_foreign_toplevel_manager_v1_add_listener(manager_, &listener, this);
        connection_.Roundtrip();
    }
}

ToplevelWindowServices::~ToplevelWindowServices() {
    const auto lock = connection_.Lock();
    // A Toplevel does not destroy its handle itself, so the handles of the windows still listed go
    // here.
    for (const auto& [id, window] : windows_) {
        zwlr_foreign_toplevel_handle_v1_destroy(static_cast<Toplevel&>(*window).handle);
    }
    if (manager_ != nullptr) {
        zwlr_foreign_toplevel_manager_v1_stop(manager_);
        zwlr_foreign_toplevel_manager_v1_destroy(manager_);
    }
}

bool ToplevelWindowServices::Available() const {
    return available_;
}

void ToplevelWindowServices::Announced(void* data,
                                       struct zwlr_foreign_toplevel_manager_v1* /*manager*/,
                                       zwlr_foreign_toplevel_handle_v1* handle) {
    static const zwlr_foreign_toplevel_handle_v1_listener listener = {
        .title = &Title,
        .app_id = &AppId,
        .output_enter = &OutputEnter,
        .output_leave = &OutputLeave,
        .state = &State,
        .done = &Done,
        .closed = &ToplevelWindowServices::Closed,
        .parent = &Parent,
    };
    auto toplevel = std::make_unique<Toplevel>();
    toplevel->handle = handle;
    // The listener holds the Toplevel's raw address, which stays the same when the unique_ptr
    // moves into Add.
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &listener, toplevel.get());
    static_cast<ToplevelWindowServices*>(data)->Add(std::move(toplevel));
}

void ToplevelWindowServices::Closed(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
    auto* toplevel = static_cast<Toplevel*>(data);
    // With the handle gone first, no later event can reach a Toplevel that has left the list.
    zwlr_foreign_toplevel_handle_v1_destroy(handle);
    static_cast<ToplevelWindowServices*>(toplevel->owner)->Remove(*toplevel);
}

void ToplevelWindowServices::Finished(void* data,
                                      struct zwlr_foreign_toplevel_manager_v1* /*manager*/) {
    static_cast<ToplevelWindowServices*>(data)->available_ = false;
}

// True says that the request was made, not that the compositor has moved the focus.
bool ToplevelWindowServices::Activate(Window& window) {
    if (connection_.seat() == nullptr) {
        return false;
    }
    zwlr_foreign_toplevel_handle_v1_activate(static_cast<Toplevel&>(window).handle,
                                             connection_.seat());
    return true;
}

}  // namespace lk
