#include "platform/wayland/toplevel_window_services.h"

#include <wayland-client.h>

#include <cstring>
#include <vector>

#include "platform/cp1252_text.h"
#include "platform/text_buffer.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace lk {
namespace {

using Toplevel = ToplevelWindowServices::Toplevel;

constexpr std::uint32_t kActivatedState = ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED;

void Title(void* data, zwlr_foreign_toplevel_handle_v1* /*handle*/, const char* title) {
    static_cast<Toplevel*>(data)->title = title;
}

void AppId(void* data, zwlr_foreign_toplevel_handle_v1* /*handle*/, const char* appId) {
    static_cast<Toplevel*>(data)->appId = appId;
}

void OutputEnter(void* /*data*/, zwlr_foreign_toplevel_handle_v1* /*handle*/,
                 wl_output* /*output*/) {}

void OutputLeave(void* /*data*/, zwlr_foreign_toplevel_handle_v1* /*handle*/,
                 wl_output* /*output*/) {}

void State(void* data, zwlr_foreign_toplevel_handle_v1* /*handle*/, wl_array* states) {
    bool activated = false;
    const auto* state = static_cast<const std::uint32_t*>(states->data);
    for (std::size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i) {
        activated = activated || state[i] == kActivatedState;
    }
    static_cast<Toplevel*>(data)->activated = activated;
}

void Done(void* /*data*/, zwlr_foreign_toplevel_handle_v1* /*handle*/) {}

void Parent(void* /*data*/, zwlr_foreign_toplevel_handle_v1* /*handle*/,
            zwlr_foreign_toplevel_handle_v1* /*parent*/) {}

HWND ToHandle(std::uintptr_t id) {
    return reinterpret_cast<HWND>(id);
}

std::uintptr_t ToId(HWND window) {
    return reinterpret_cast<std::uintptr_t>(window);
}

}  // namespace

ToplevelWindowServices::ToplevelWindowServices(WaylandConnection& connection)
    : connection_(connection) {
    static const zwlr_foreign_toplevel_manager_v1_listener listener = {
        .toplevel = &ToplevelWindowServices::Announced,
        .finished = &ToplevelWindowServices::Finished,
    };
    const auto lock = connection_.Lock();
    manager_ = connection_.BindToplevels();
    if (manager_ != nullptr) {
        available_ = true;
        zwlr_foreign_toplevel_manager_v1_add_listener(manager_, &listener, this);
        connection_.Roundtrip();
    }
}

ToplevelWindowServices::~ToplevelWindowServices() {
    const auto lock = connection_.Lock();
    for (const auto& [id, toplevel] : toplevels_) {
        zwlr_foreign_toplevel_handle_v1_destroy(toplevel->handle);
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
    auto* self = static_cast<ToplevelWindowServices*>(data);
    auto toplevel = std::make_unique<Toplevel>();
    toplevel->owner = self;
    toplevel->id = self->nextId_++;
    toplevel->handle = handle;
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &listener, toplevel.get());
    self->toplevels_[toplevel->id] = std::move(toplevel);
}

void ToplevelWindowServices::Closed(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
    auto* toplevel = static_cast<Toplevel*>(data);
    zwlr_foreign_toplevel_handle_v1_destroy(handle);
    toplevel->owner->toplevels_.erase(toplevel->id);
}

void ToplevelWindowServices::Finished(void* data,
                                      struct zwlr_foreign_toplevel_manager_v1* /*manager*/) {
    static_cast<ToplevelWindowServices*>(data)->available_ = false;
}

HWND ToplevelWindowServices::GetForegroundWindow() {
    const auto lock = connection_.Lock();
    connection_.Roundtrip();
    for (const auto& [id, toplevel] : toplevels_) {
        if (toplevel->activated) {
            return ToHandle(id);
        }
    }
    return nullptr;
}

BOOL ToplevelWindowServices::SetForegroundWindow(HWND window) {
    const auto lock = connection_.Lock();
    const auto found = toplevels_.find(ToId(window));
    if (found == toplevels_.end() || connection_.seat() == nullptr) {
        return FALSE;
    }
    zwlr_foreign_toplevel_handle_v1_activate(found->second->handle, connection_.seat());
    return connection_.Roundtrip() ? TRUE : FALSE;
}

BOOL ToplevelWindowServices::EnumWindows(WNDENUMPROC callback, LPARAM parameter) {
    if (callback == nullptr) {
        return FALSE;
    }
    std::vector<std::uintptr_t> ids;
    {
        const auto lock = connection_.Lock();
        connection_.Roundtrip();
        for (const auto& [id, toplevel] : toplevels_) {
            ids.push_back(id);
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

BOOL ToplevelWindowServices::EnumChildWindows(HWND parent, WNDENUMPROC callback,
                                              LPARAM /*parameter*/) {
    const auto lock = connection_.Lock();
    return callback != nullptr && toplevels_.count(ToId(parent)) != 0 ? TRUE : FALSE;
}

bool ToplevelWindowServices::Texts(HWND window, std::string* title, std::string* appId) {
    const auto lock = connection_.Lock();
    const auto found = toplevels_.find(ToId(window));
    if (found == toplevels_.end()) {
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

int ToplevelWindowServices::GetWindowTextA(HWND window, char* buffer, int maxCount) {
    std::string title;
    Texts(window, &title, nullptr);
    return CopyTextToBuffer(title, buffer, maxCount < 0 ? 0 : static_cast<std::size_t>(maxCount));
}

int ToplevelWindowServices::GetClassNameA(HWND window, char* buffer, int maxCount) {
    std::string appId;
    Texts(window, nullptr, &appId);
    return CopyTextToBuffer(appId, buffer, maxCount < 0 ? 0 : static_cast<std::size_t>(maxCount));
}

LRESULT ToplevelWindowServices::SendMessageTimeoutA(HWND window, UINT message, WPARAM wParam,
                                                    LPARAM lParam, UINT /*flags*/,
                                                    UINT /*timeoutMs*/, DWORD_PTR* result) {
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

DWORD ToplevelWindowServices::CharLowerBuffA(char* text, DWORD length) {
    if (text == nullptr) {
        return 0;
    }
    for (DWORD i = 0; i < length; ++i) {
        text[i] = static_cast<char>(LowerCp1252(static_cast<unsigned char>(text[i])));
    }
    return length;
}

}  // namespace lk
