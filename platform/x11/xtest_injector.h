#pragma once
// Key events into an X server through the XTest extension. The server keeps which keys are
// down, the user's own among them, and is asked for them.

#include "platform/keycode/key_injector.h"
#include "platform/x11/x_connection.h"

namespace lk {

class XTestInjector final : public IKeyInjector {
public:
    // `display` must outlive the injector.
    explicit XTestInjector(XDisplay* display) : display_(display) {}

    bool SendKey(unsigned evdevCode, bool down) override;
    bool KeepsKeyState() const override { return true; }
    bool IsDown(unsigned evdevCode) override;
    void Flush() override;

private:
    XDisplay* display_;
};

}  // namespace lk
