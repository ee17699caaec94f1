// FTD2XX.dll for tests: the emulated reader module behind the eleven entry points the reader link
// binds by ordinal, so that the real larkspur.exe runs against it unchanged. Settings come from
// the environment (see module_settings.h); a setting it cannot read is reported on the standard
// error and in the call log, and the module then stays unplugged.

#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>

#include "platform/sim/emulated_reader.h"
#include "platform/std/steady_clock.h"
#include "platform/win32/ftd2xx_entry_points.h"
#include "tests/platform/win32/emulated_ftd2xx/module_settings.h"

namespace {

using lk::DWORD;
using lk::FT_HANDLE;
using lk::FT_STATUS;

std::string Environment(const char* name) {
    char value[1024] = "";
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

class EmulatedLibrary {
public:
    EmulatedLibrary() : reader_(clock_), logPath_(Environment("LARKSPUR_FTD2XX_LOG")) {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        frequency_ = frequency.QuadPart;
        QueryPerformanceCounter(&start_);
        settings_.protocol = lk::ReaderFirmware::kIso15693;
        for (const char* name : {"TAG", "PROTOCOL", "UNPLUGGED"}) {
            Apply(name, Environment((std::string("LARKSPUR_FTD2XX_") + name).c_str()));
        }
        ReadControlFile();
    }

    lk::EmulatedReader& Reader() { return reader_; }
    // BUSY=1: another program holds the module, so an open finds it and fails.
    bool Busy() const { return busy_; }

    // Before each device count: the test may have changed the settings since the last one.
    void ReadControlFile() {
        // Nothing reads the call recorder here; without this it would grow with every tick.
        reader_.ClearCalls();
        const std::string path = Environment("LARKSPUR_FTD2XX_CONTROL");
        busy_ = false;
        if (!path.empty()) {
            std::ifstream control(path);
            std::string line;
            while (std::getline(control, line)) {
                if (!line.empty() && line.back() == '\r') {
                    line.pop_back();
                }
                const std::size_t equals = line.find('=');
                if (!line.empty()) {
                    Apply(line.substr(0, equals),
                          equals == std::string::npos ? "" : line.substr(equals + 1));
                }
            }
        }
        lk::ReaderFirmware& firmware = reader_.Firmware();
        if (settings_.tagId.empty()) {
            firmware.SetTags({});
        } else {
            firmware.SetTags({lk::EmulatedTag{settings_.protocol, settings_.tagId}});
        }
        firmware.SetAttached(!settings_.unplugged && !broken_);
    }

    // Stamps the call when it returns. The lines wait in memory until the next device count, so
    // that no file is written in the middle of a tick and the stamps measure the program alone.
    FT_STATUS Log(lk::WORD ordinal, FT_STATUS status) {
        if (!logPath_.empty()) {
            LARGE_INTEGER now;
            QueryPerformanceCounter(&now);
            const long long elapsed = now.QuadPart - start_.QuadPart;
            const long long micros =
                elapsed / frequency_ * 1'000'000 + elapsed % frequency_ * 1'000'000 / frequency_;
            const std::lock_guard lock(logMutex_);
            pendingLog_ += std::to_string(micros) + ' ' + std::to_string(ordinal) + ' ' +
                           std::to_string(status) + '\n';
        }
        return status;
    }

    void WriteLog() {
        const std::lock_guard lock(logMutex_);
        if (!logPath_.empty() && !pendingLog_.empty()) {
            std::ofstream(logPath_, std::ios::app) << pendingLog_;
            pendingLog_.clear();
        }
    }

private:
    void Apply(const std::string& name, const std::string& value) {
        if (name == "BUSY") {
            busy_ = value == "1";
            return;
        }
        std::string error;
        if (!lk::ApplySetting(settings_, name, value, error)) {
            broken_ = true;
            std::fprintf(stderr, "emulated FTD2XX.dll: %s; the module stays unplugged\n",
                         error.c_str());
            if (!logPath_.empty()) {
                std::ofstream(logPath_, std::ios::app) << "error: " << error << '\n';
            }
        }
    }

    lk::SteadyClock clock_;
    lk::EmulatedReader reader_;
    std::string logPath_;
    std::mutex logMutex_;
    std::string pendingLog_;
    lk::ModuleSettings settings_;
    bool broken_ = false;
    bool busy_ = false;
    long long frequency_ = 1;
    LARGE_INTEGER start_{};
};

EmulatedLibrary& Library() {
    static EmulatedLibrary library;
    return library;
}

}  // namespace

extern "C" {

FT_STATUS WINAPI EmulatedCountDevices(DWORD* count, void* unused, DWORD flags) {
    Library().WriteLog();
    Library().ReadControlFile();
    return Library().Log(lk::ftd2xx::kCountDevices,
                         Library().Reader().CountDevices(count, unused, flags));
}

FT_STATUS WINAPI EmulatedOpenByDescription(const char* description, DWORD flags,
                                           FT_HANDLE* handle) {
    if (Library().Busy()) {
        return Library().Log(lk::ftd2xx::kOpenByDescription, lk::FT_DEVICE_NOT_OPENED);
    }
    return Library().Log(lk::ftd2xx::kOpenByDescription,
                         Library().Reader().OpenByDescription(description, flags, handle));
}

FT_STATUS WINAPI EmulatedPurge(FT_HANDLE handle, DWORD mask) {
    return Library().Log(lk::ftd2xx::kPurge, Library().Reader().Purge(handle, mask));
}

FT_STATUS WINAPI EmulatedSetTimeouts(FT_HANDLE handle, DWORD readMs, DWORD writeMs) {
    return Library().Log(lk::ftd2xx::kSetTimeouts,
                         Library().Reader().SetTimeouts(handle, readMs, writeMs));
}

FT_STATUS WINAPI EmulatedSetBaudRate(FT_HANDLE handle, DWORD baud) {
    return Library().Log(lk::ftd2xx::kSetBaudRate, Library().Reader().SetBaudRate(handle, baud));
}

FT_STATUS WINAPI EmulatedSetDtr(FT_HANDLE handle) {
    return Library().Log(lk::ftd2xx::kSetDtr, Library().Reader().SetDtr(handle));
}

FT_STATUS WINAPI EmulatedClearDtr(FT_HANDLE handle) {
    return Library().Log(lk::ftd2xx::kClearDtr, Library().Reader().ClearDtr(handle));
}

FT_STATUS WINAPI EmulatedWrite(FT_HANDLE handle, const void* bytes, DWORD count, DWORD* written) {
    return Library().Log(lk::ftd2xx::kWrite,
                         Library().Reader().Write(handle, bytes, count, written));
}

FT_STATUS WINAPI EmulatedGetQueueStatus(FT_HANDLE handle, DWORD* waiting) {
    return Library().Log(lk::ftd2xx::kGetQueueStatus,
                         Library().Reader().GetQueueStatus(handle, waiting));
}

FT_STATUS WINAPI EmulatedRead(FT_HANDLE handle, void* buffer, DWORD count, DWORD* read) {
    return Library().Log(lk::ftd2xx::kRead, Library().Reader().Read(handle, buffer, count, read));
}

FT_STATUS WINAPI EmulatedClose(FT_HANDLE handle) {
    return Library().Log(lk::ftd2xx::kClose, Library().Reader().Close(handle));
}

}  // extern "C"
