/*
 * Opens the X connection and replaces Xlib's fatal error handler with one that only counts, which
 * Checked uses to tell whether a batch of requests failed.
 */
#include "platform/x11/x_connection.h"

#include <X11/Xlib.h>

#include <atomic>

namespace lk {
namespace {

// Xlib has one error handler per process, so this count covers all connections, and an error from
// another thread during Checked counts against it too.
std::atomic<unsigned long> g_errorCount{0};

int CountError(Display* /*display*/, XErrorEvent* /*error*/) {
    ++g_errorCount;
    return 0;
}

}  // namespace

std::unique_ptr<XConnection> XConnection::Open(const char* displayName) {
    Display* display = XOpenDisplay(displayName);
    if (display == nullptr) {
        return nullptr;
    }
    XSetErrorHandler(CountError);
    return std::unique_ptr<XConnection>(new XConnection(display));
}

XConnection::XConnection(XDisplay* display) : display_(display) {}

XConnection::~XConnection() {
    XCloseDisplay(display_);
}

XWindowId XConnection::root() const {
    return DefaultRootWindow(display_);
}

XAtom XConnection::Intern(const char* name) const {
    return XInternAtom(display_, name, False);
}

bool XConnection::Checked(const std::function<void()>& body) {
    const unsigned long before = g_errorCount.load();
    body();
    // Errors arrive asynchronously; without this round trip they could be counted after the
    // comparison.
    XSync(display_, False);
    return g_errorCount.load() == before;
}

}  // namespace lk
