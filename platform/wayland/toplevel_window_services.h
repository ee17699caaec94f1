#pragma once
// The windows of a wlroots compositor, from its list of toplevels (foreign-toplevel management);
// activating one is asking the compositor to activate it for our seat. Where the compositor
// offers no list, no window is known and the foreground cannot be moved, which the program says
// at start.

#include "platform/wayland/listed_window_services.h"

struct zwlr_foreign_toplevel_handle_v1;
struct zwlr_foreign_toplevel_manager_v1;

namespace lk {

class ToplevelWindowServices final : public ListedWindowServices {
public:
    // `connection` must outlive the services.
    explicit ToplevelWindowServices(WaylandConnection& connection);
    ~ToplevelWindowServices() override;

    bool Available() const override;

    struct Toplevel final : Window {
        zwlr_foreign_toplevel_handle_v1* handle = nullptr;
    };

private:
    bool Activate(Window& window) override;

    static void Announced(void* data, struct zwlr_foreign_toplevel_manager_v1* manager,
                          zwlr_foreign_toplevel_handle_v1* handle);
    static void Closed(void* data, zwlr_foreign_toplevel_handle_v1* handle);
    static void Finished(void* data, struct zwlr_foreign_toplevel_manager_v1* manager);

    zwlr_foreign_toplevel_manager_v1* manager_ = nullptr;
    bool available_ = false;
};

}  // namespace lk
