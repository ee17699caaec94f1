#include "app/win32/single_instance.h"

namespace lk {

SingleInstance::SingleInstance() {
    // "Local\": one per logon session, so users switched to on the same machine run their own.
    mutex_ = CreateMutexW(nullptr, FALSE, L"Local\\Larkspur.RfidKeyboardWedge");
    acquired_ = mutex_ == nullptr || GetLastError() != ERROR_ALREADY_EXISTS;
}

SingleInstance::~SingleInstance() {
    if (mutex_ != nullptr) {
        CloseHandle(mutex_);
    }
}

}  // namespace lk
