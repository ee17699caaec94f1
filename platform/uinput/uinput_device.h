#pragma once
// A keyboard of our own in the kernel, made through uinput: its keys reach whatever reads the
// kernel's keyboards, the compositor of any Linux desktop or the console, as a real keyboard's
// would. What a key types is up to their keymap. Keys are written as evdev events; the lock
// lights the compositor sets on every keyboard are read back (LockLeds).

#include <chrono>
#include <memory>
#include <string>

#include "platform/keycode/key_injector.h"
#include "platform/notices.h"
#include "platform/uinput/lock_leds.h"
#include "platform/uinput/uinput_control.h"

namespace lk {

class UinputDevice final : public IKeyInjector {
public:
    struct Options {
        // How long a key waits for room while the reader of the file is behind; after that the
        // key counts as lost.
        std::chrono::milliseconds writeTimeout{1000};
        // The compositor opens a new input device a moment after the kernel announces it; keys
        // sent before that reach no one, so the first key waits this long after creation.
        std::chrono::milliseconds settle{500};
        // Where the loss of the keyboard is told, once; null: nowhere.
        INotices* notices = nullptr;
    };

    // Opens the uinput file `path` and makes the keyboard. Throws UinputError with the reason.
    static std::unique_ptr<UinputDevice> Open(const std::string& path, Options options);
    // Makes the keyboard on `fd`, which it owns from here on, through `control`, which must
    // outlive it. Throws UinputError, with `fd` closed, when the file refuses.
    static std::unique_ptr<UinputDevice> Create(int fd, IUinputControl& control,
                                                const std::string& path, Options options);
    ~UinputDevice() override;
    UinputDevice(const UinputDevice&) = delete;
    UinputDevice& operator=(const UinputDevice&) = delete;

    // False once a key could not be written: the device's file took part of it, refused it or
    // had no room within the write timeout. Nothing is written after that.
    bool SendKey(unsigned evdevCode, bool down) override;

    LockLeds& Leds() { return *leds_; }

private:
    UinputDevice(int fd, IUinputControl& control, std::string path, Options options);

    int fd_;
    IUinputControl& control_;
    std::string path_;
    Options options_;
    std::chrono::steady_clock::time_point created_;
    bool lost_ = false;
    std::unique_ptr<LockLeds> leds_;
};

}  // namespace lk
