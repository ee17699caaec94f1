#pragma once
// The D2XX library's entry points that the reader link calls, by export ordinal, with the argument
// lists the link passes. The loader binds these; the emulated library for tests exports them.

#include "platform/reader_driver.h"

namespace lk::ftd2xx {

inline constexpr const char* kLibraryName = "FTD2XX.dll";

using CountDevicesFn = FT_STATUS(WINAPI*)(DWORD* count, void* unused, DWORD flags);
using OpenByDescriptionFn = FT_STATUS(WINAPI*)(const char* description, DWORD flags,
                                               FT_HANDLE* handle);
using PurgeFn = FT_STATUS(WINAPI*)(FT_HANDLE handle, DWORD mask);
using SetTimeoutsFn = FT_STATUS(WINAPI*)(FT_HANDLE handle, DWORD readMs, DWORD writeMs);
using SetBaudRateFn = FT_STATUS(WINAPI*)(FT_HANDLE handle, DWORD baud);
using HandleOnlyFn = FT_STATUS(WINAPI*)(FT_HANDLE handle);
using WriteFn = FT_STATUS(WINAPI*)(FT_HANDLE handle, const void* bytes, DWORD count,
                                   DWORD* written);
using GetQueueStatusFn = FT_STATUS(WINAPI*)(FT_HANDLE handle, DWORD* waiting);
using ReadFn = FT_STATUS(WINAPI*)(FT_HANDLE handle, void* buffer, DWORD count, DWORD* read);

// Export ordinals.
inline constexpr WORD kClose = 2;
inline constexpr WORD kRead = 3;
inline constexpr WORD kWrite = 4;
inline constexpr WORD kSetBaudRate = 7;
inline constexpr WORD kSetDtr = 10;
inline constexpr WORD kClearDtr = 11;
inline constexpr WORD kPurge = 16;
inline constexpr WORD kSetTimeouts = 17;
inline constexpr WORD kGetQueueStatus = 18;
inline constexpr WORD kOpenByDescription = 27;
inline constexpr WORD kCountDevices = 28;

}  // namespace lk::ftd2xx
