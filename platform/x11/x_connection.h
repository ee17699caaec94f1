#pragma once
// A connection of our own to the X server, shared by the keyboard and the window services, with
// an error handler that keeps the program alive: windows of other programs may vanish between
// two requests, and the default handler would end the process on the BadWindow that follows.
// Xlib's macros (None, True, Status ...) stay out of this header, so that it sits beside any
// other.

#include <functional>
#include <memory>

struct _XDisplay;  // NOLINT(bugprone-reserved-identifier): Xlib's own name for Display

namespace lk {

using XDisplay = _XDisplay;
using XWindowId = unsigned long;
using XAtom = unsigned long;

class XConnection {
public:
    // Opens `displayName` (null: $DISPLAY); null when no server is reachable.
    static std::unique_ptr<XConnection> Open(const char* displayName = nullptr);
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    XDisplay* display() const { return display_; }
    XWindowId root() const;
    XAtom Intern(const char* name) const;

    // Runs the requests of `body`, waits until the server has answered them all and reports
    // whether none of them failed.
    bool Checked(const std::function<void()>& body);

private:
    explicit XConnection(XDisplay* display);

    XDisplay* display_;
};

}  // namespace lk
