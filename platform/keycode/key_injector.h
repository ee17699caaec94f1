#pragma once
// Where a keycode keyboard puts its key events: XTest on an X server, a compositor's fake input,
// a RemoteDesktop session, a uinput device. Keys are evdev codes (an XKB keycode minus 8), the
// numbering each of them takes. What a code types is up to the receiving end's keymap (see
// LayoutSource).

namespace lk {

class IKeyInjector {
public:
    virtual ~IKeyInjector() = default;
    // One key going down or up. False once the route is lost (the compositor went away or
    // withdrew the grant); nothing more can be typed through it then.
    virtual bool SendKey(unsigned evdevCode, bool down) = 0;
    // Whether the receiving end keeps which keys are down and answers IsDown, as an X server
    // does. It then drops the release of a key that is not down by itself, and sees the keys
    // the user holds too, so the keyboard keeps no record of its own.
    virtual bool KeepsKeyState() const { return false; }
    virtual bool IsDown(unsigned /*evdevCode*/) { return false; }
    // Sends on what one call of the keyboard left buffered.
    virtual void Flush() {}
    // Comes before anything the keyboard sends for one character, where the receiving end must
    // be made ready for a text first.
    virtual void BeforeCharacter() {}
};

}  // namespace lk
