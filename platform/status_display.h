#pragma once
// Where the reader link shows its state: the bar window's text, without the reader link knowing
// the window.

#include <string>

#include "platform/service_slot.h"

namespace lk {

class IStatusDisplay {
public:
    static constexpr const char* kSeamName = "status display";
    virtual ~IStatusDisplay() = default;

    // Stores `text` as the shown text; it is on screen when the call returns.
    virtual void ShowText(const std::string& text) = 0;
    // Repaints the window at once, without a new text.
    virtual void RepaintNow() = 0;
};

using StatusDisplaySlot = ServiceSlot<IStatusDisplay>;

inline void ShowStatusText(const std::string& text) {
    StatusDisplaySlot::Get().ShowText(text);
}
inline void RepaintStatusNow() {
    StatusDisplaySlot::Get().RepaintNow();
}

}  // namespace lk
