// The keyboard layout of a test's private desktop, where a standalone mutter looks for it: the
// X11Layout, X11Variant and X11Options properties of systemd-localed's org.freedesktop.locale1
// on the system bus ($DBUS_SYSTEM_BUS_ADDRESS), read once when mutter starts. (GNOME Shell sets
// the layout from its own settings instead; plain mutter has only this.) Prints "ready" once
// the name is owned and serves until it is ended.
// Usage: locale1_stand_in LAYOUT [VARIANT [OPTIONS]]

#include <systemd/sd-bus.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string layout;
std::string variant;
std::string options;
const std::string model = "pc105";

int ReadString(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply,
               void*, sd_bus_error*) {
    const std::string name = property;
    const std::string& value = name == "X11Layout"    ? layout
                               : name == "X11Variant" ? variant
                               : name == "X11Options" ? options
                                                      : model;
    return sd_bus_message_append(reply, "s", value.c_str());
}

const sd_bus_vtable kLocale1[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("X11Layout", "s", ReadString, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("X11Variant", "s", ReadString, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("X11Options", "s", ReadString, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("X11Model", "s", ReadString, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_VTABLE_END,
};

int Fail(const char* doing, int result) {
    std::fprintf(stderr, "locale1_stand_in: %s: %s\n", doing, std::strerror(-result));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: locale1_stand_in LAYOUT [VARIANT [OPTIONS]]\n");
        return 2;
    }
    layout = argv[1];
    variant = argc > 2 ? argv[2] : "";
    options = argc > 3 ? argv[3] : "";
    sd_bus* bus = nullptr;
    int result = sd_bus_open_system(&bus);
    if (result < 0) {
        return Fail("connecting to the system bus", result);
    }
    sd_bus_slot* slot = nullptr;
    result = sd_bus_add_object_vtable(bus, &slot, "/org/freedesktop/locale1",
                                      "org.freedesktop.locale1", kLocale1, nullptr);
    if (result < 0) {
        return Fail("serving locale1", result);
    }
    result = sd_bus_request_name(bus, "org.freedesktop.locale1", 0);
    if (result < 0) {
        return Fail("owning org.freedesktop.locale1", result);
    }
    std::printf("ready\n");
    std::fflush(stdout);
    std::signal(SIGTERM, [](int) { std::_Exit(0); });
    while (true) {
        result = sd_bus_process(bus, nullptr);
        if (result < 0) {
            return Fail("serving", result);
        }
        if (result == 0 && sd_bus_wait(bus, UINT64_MAX) < 0) {
            return Fail("waiting", result);
        }
    }
}
