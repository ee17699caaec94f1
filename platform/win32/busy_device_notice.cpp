/*
 * Shows one message box per busy spell, on its own thread, and closes it when an open gives any
 * other status. `told_` keeps repeated failures quiet even after the user dismisses the box.
 */
#include "platform/win32/busy_device_notice.h"

#include <windows.h>

namespace lk {

BusyDeviceNotice::~BusyDeviceNotice() {
    TakeDown();
}

void BusyDeviceNotice::OnOpenResult(FT_STATUS status) {
    if (status != FT_DEVICE_NOT_OPENED) {
        if (told_) {
            TakeDown();
            told_ = false;
        }
        return;
    }
    if (told_) {
        return;
    }
    told_ = true;
    if (box_.joinable()) {
        box_.join();
    }
    // Cleared before the thread starts; otherwise TakeDown could see the old true, skip its
    // closing loop and block in the join until the user dismisses the box.
    boxDone_ = false;
    box_ = std::thread([this] {
        boxThreadId_ = GetCurrentThreadId();
        MessageBoxA(nullptr, kText, "Larkspur", MB_OK | MB_ICONWARNING);
        boxThreadId_ = 0;
        boxDone_ = true;
    });
}

void BusyDeviceNotice::TakeDown() {
    if (!box_.joinable()) {
        return;
    }
    // The box may not be up yet: ask until its thread has ended.
    while (!boxDone_) {
        if (const DWORD thread = boxThreadId_; thread != 0) {
            EnumThreadWindows(
                thread,
                [](HWND window, LPARAM) -> BOOL {
                    PostMessageA(window, WM_CLOSE, 0, 0);
                    return TRUE;
                },
                0);
        }
        Sleep(20);
    }
    box_.join();
}

}  // namespace lk
