#pragma once
// The windows of KWin, from Plasma's window list (org_kde_plasma_window_management); activating
// one is asking KWin to set its active mark. KWin offers the list only to a program that a
// desktop entry grants it, as it does fake input; without it no window is known and the
// foreground cannot be moved, which the program says at start.

#include "platform/wayland/listed_window_services.h"

struct org_kde_plasma_window;
struct org_kde_plasma_window_management;

namespace lk {

class PlasmaWindowServices final : public ListedWindowServices {
public:
    // `connection` must outlive the services.
    explicit PlasmaWindowServices(WaylandConnection& connection);
    ~PlasmaWindowServices() override;

    bool Available() const override;

    struct PlasmaWindow final : Window {
        org_kde_plasma_window* handle = nullptr;
    };

    // Called on the connection's thread with its lock held.
    void OnWindow(const char* uuid);
    void OnUnmapped(PlasmaWindow& window);

private:
    bool Activate(Window& window) override;

    org_kde_plasma_window_management* manager_ = nullptr;
};

}  // namespace lk
