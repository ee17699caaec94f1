#pragma once
// Where a keycode route puts its key events: a compositor's fake input, a RemoteDesktop
// session, a uinput device. Keys are evdev codes (an XKB keycode minus 8), the numbering each of
// them takes. What a code types is up to the compositor's keymap (see LayoutSource).

namespace lk {

class IKeyInjector {
public:
    virtual ~IKeyInjector() = default;
    // One key going down or up. False once the route is lost (the compositor went away or
    // withdrew the grant); nothing more can be typed through it then.
    virtual bool SendKey(unsigned evdevCode, bool down) = 0;
};

}  // namespace lk
