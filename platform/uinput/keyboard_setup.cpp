/*
 * Turns an open uinput descriptor into a virtual keyboard through an ordered series of requests:
 * event types, lights and keys, then name and ids, then creation. The kernel accepts capabilities
 * only before creation, so a new declaration must go ahead of that last step. A failed step throws
 * a UinputError with the path and the reason, and leaves the descriptor open for the caller to
 * deal with.
 */
#include "platform/uinput/keyboard_setup.h"

#include <linux/input.h>
#include <linux/uinput.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lk {
namespace {

std::string Failure(const std::string& path, const char* step, int error) {
    return path + ": cannot " + step + " (" + std::strerror(error) + ")";
}

void Declare(int fd, IUinputControl& control, const std::string& path, unsigned long request,
             unsigned bit, const char* step) {
    const int error = control.Control(fd, request, bit);
    if (error != 0) {
        throw UinputError(Failure(path, step, error));
    }
}

// Kernels before 4.5 know no UI_DEV_SETUP: they take the device's name and ids as one write.
void WriteLegacySetup(int fd, const uinput_setup& setup, const std::string& path) {
    uinput_user_dev device{};
    // Both structs reserve UINPUT_MAX_NAME_SIZE bytes for the name, so this size fits source and
    // destination.
    std::memcpy(device.name, setup.name, sizeof device.name);
    device.id = setup.id;
    ssize_t written = 0;
    do {
        written = write(fd, &device, sizeof device);
    } while (written < 0 && errno == EINTR);
    if (written != static_cast<ssize_t>(sizeof device)) {
        // A short write sets no errno, so it is reported as EIO.
        throw UinputError(Failure(path, "name the keyboard", written < 0 ? errno : EIO));
    }
}

}  // namespace

bool KeyboardHasKey(unsigned code) {
    // Accepts 0x001 to 0x0FF and 0x160 to 0x2BF. The gap between them holds button codes such as
    // those of mice and gamepads.
    return (code >= KEY_ESC && code < BTN_MISC) || (code >= KEY_OK && code < BTN_TRIGGER_HAPPY);
}

void SetUpKeyboard(int fd, IUinputControl& control, const std::string& path) {
    // The first request tells a uinput file from any other: the rest refuse it alike.
    const int error = control.Control(fd, UI_SET_EVBIT, EV_KEY);
    if (error == ENOTTY || error == EINVAL) {
        throw UinputError(path + " is not a uinput device (" + std::strerror(error) + ")");
    }
    if (error != 0) {
        throw UinputError(Failure(path, "declare a keyboard", error));
    }
    Declare(fd, control, path, UI_SET_EVBIT, EV_SYN, "declare a keyboard");
    Declare(fd, control, path, UI_SET_EVBIT, EV_LED, "declare the lock lights");
    for (const unsigned led : {LED_NUML, LED_CAPSL, LED_SCROLLL}) {
        Declare(fd, control, path, UI_SET_LEDBIT, led, "declare the lock lights");
    }
    for (unsigned code = KEY_ESC; code < KEY_MAX; ++code) {
        if (KeyboardHasKey(code)) {
            Declare(fd, control, path, UI_SET_KEYBIT, code, "declare the keys");
        }
    }

    uinput_setup setup{};
    setup.id.bustype = BUS_VIRTUAL;
    setup.id.version = 1;
    // The struct starts zeroed and its last name byte is left alone, so even a name cut to fit
    // ends in a NUL.
    std::strncpy(setup.name, kUinputKeyboardName, sizeof setup.name - 1);
    const int setupError =
        control.Control(fd, UI_DEV_SETUP, reinterpret_cast<std::uintptr_t>(&setup));
    // EINVAL is taken to mean that the kernel does not know the request, so the older form is
    // tried; other errors are final.
    if (setupError == EINVAL) {
        WriteLegacySetup(fd, setup, path);
    } else if (setupError != 0) {
        throw UinputError(Failure(path, "name the keyboard", setupError));
    }
    Declare(fd, control, path, UI_DEV_CREATE, 0, "create the keyboard");
}

void TearDownKeyboard(int fd, IUinputControl& control) {
    // The result is dropped, so a failed removal is not reported to the caller.
    control.Control(fd, UI_DEV_DESTROY, 0);
}

}  // namespace lk
