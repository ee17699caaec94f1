#include "platform/win32/ftd2xx_driver.h"

#include <string_view>

namespace lk {

namespace {

// With these flags LoadLibraryExA replaces the standard search order by the two folders, and the
// same limit applies to the libraries that the DLL itself depends on.
constexpr DWORD kTrustedFolders =
    LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;

constexpr std::string_view kInstallAdvice =
    "Install the FTDI D2XX driver for the Velmor-TQ9 reader (the setup program from FTDI's "
    "D2XX drivers page), then start Larkspur again.";

// Binds one entry point; false when the library does not export that ordinal.
template <class Function>
bool Bind(HMODULE library, WORD ordinal, Function& function) {
    // The macro puts the ordinal in the low word of a name pointer whose upper part is zero, which
    // is how GetProcAddress tells an ordinal from a string.
    const FARPROC address = GetProcAddress(library, MAKEINTRESOURCEA(ordinal));
    // Through void(*)(), the one function pointer type that converts to any other quietly.
    function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
    return address != nullptr;
}

}  // namespace

std::unique_ptr<Ftd2xxDriver> Ftd2xxDriver::Load(INotices& notices, std::string& error) {
    const HMODULE library = LoadLibraryExA(ftd2xx::kLibraryName, nullptr, kTrustedFolders);
    if (library == nullptr) {
        error = std::string(ftd2xx::kLibraryName) +
                " was not found in Larkspur's folder or in the Windows system folder (error " +
                std::to_string(GetLastError()) + "), so the reader cannot be reached.\n\n" +
                std::string(kInstallAdvice);
        return nullptr;
    }

    EntryPoints entryPoints;
    struct Binding {
        WORD ordinal;
        const char* role;
        bool bound;
    };
    const Binding bindings[] = {
        {ftd2xx::kCountDevices, "count devices",
         Bind(library, ftd2xx::kCountDevices, entryPoints.countDevices)},
        {ftd2xx::kOpenByDescription, "open by description",
         Bind(library, ftd2xx::kOpenByDescription, entryPoints.openByDescription)},
        {ftd2xx::kPurge, "purge", Bind(library, ftd2xx::kPurge, entryPoints.purge)},
        {ftd2xx::kSetTimeouts, "set timeouts",
         Bind(library, ftd2xx::kSetTimeouts, entryPoints.setTimeouts)},
        {ftd2xx::kSetBaudRate, "set baud rate",
         Bind(library, ftd2xx::kSetBaudRate, entryPoints.setBaudRate)},
        {ftd2xx::kSetDtr, "set DTR", Bind(library, ftd2xx::kSetDtr, entryPoints.setDtr)},
        {ftd2xx::kClearDtr, "clear DTR", Bind(library, ftd2xx::kClearDtr, entryPoints.clearDtr)},
        {ftd2xx::kWrite, "write", Bind(library, ftd2xx::kWrite, entryPoints.write)},
        {ftd2xx::kGetQueueStatus, "queue status",
         Bind(library, ftd2xx::kGetQueueStatus, entryPoints.getQueueStatus)},
        {ftd2xx::kRead, "read", Bind(library, ftd2xx::kRead, entryPoints.read)},
        {ftd2xx::kClose, "close", Bind(library, ftd2xx::kClose, entryPoints.close)},
    };
    for (const Binding& binding : bindings) {
        if (!binding.bound) {
            char path[MAX_PATH] = "";
            GetModuleFileNameA(library, path, MAX_PATH);
            FreeLibrary(library);
            error = std::string(ftd2xx::kLibraryName) + " (" + path +
                    ") has no entry point with ordinal " + std::to_string(binding.ordinal) + " (" +
                    binding.role + "): it is not the FTDI D2XX driver Larkspur needs.\n\n" +
                    std::string(kInstallAdvice);
            return nullptr;
        }
    }
    return std::unique_ptr<Ftd2xxDriver>(new Ftd2xxDriver(library, entryPoints, notices));
}

Ftd2xxDriver::~Ftd2xxDriver() {
    // The stored function pointers are invalid after this. The notice is a member and so is
    // destroyed after this body, taking down a box still shown; its thread does not use the
    // library.
    FreeLibrary(library_);
}

FT_STATUS Ftd2xxDriver::CountDevices(DWORD* count, void* unused, DWORD flags) {
    return entryPoints_.countDevices(count, unused, flags);
}

FT_STATUS Ftd2xxDriver::OpenByDescription(const char* description, DWORD flags, FT_HANDLE* handle) {
    const FT_STATUS status = entryPoints_.openByDescription(description, flags, handle);
    // Told of successes as well as failures, because a later open with another status is what
    // takes the box down. This may block briefly until the box's thread has ended.
    busyNotice_.OnOpenResult(status);
    return status;
}

FT_STATUS Ftd2xxDriver::Purge(FT_HANDLE handle, DWORD mask) {
    return entryPoints_.purge(handle, mask);
}

FT_STATUS Ftd2xxDriver::SetTimeouts(FT_HANDLE handle, DWORD readMs, DWORD writeMs) {
    return entryPoints_.setTimeouts(handle, readMs, writeMs);
}

FT_STATUS Ftd2xxDriver::SetBaudRate(FT_HANDLE handle, DWORD baud) {
    return entryPoints_.setBaudRate(handle, baud);
}

FT_STATUS Ftd2xxDriver::SetDtr(FT_HANDLE handle) {
    return entryPoints_.setDtr(handle);
}

FT_STATUS Ftd2xxDriver::ClearDtr(FT_HANDLE handle) {
    return entryPoints_.clearDtr(handle);
}

FT_STATUS Ftd2xxDriver::Write(FT_HANDLE handle, const void* bytes, DWORD count, DWORD* written) {
    return entryPoints_.write(handle, bytes, count, written);
}

FT_STATUS Ftd2xxDriver::GetQueueStatus(FT_HANDLE handle, DWORD* waiting) {
    return entryPoints_.getQueueStatus(handle, waiting);
}

FT_STATUS Ftd2xxDriver::Read(FT_HANDLE handle, void* buffer, DWORD count, DWORD* read) {
    return entryPoints_.read(handle, buffer, count, read);
}

FT_STATUS Ftd2xxDriver::Close(FT_HANDLE handle) {
    return entryPoints_.close(handle);
}

}  // namespace lk
