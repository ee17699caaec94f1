#pragma once
// The active group on KDE, where the compositor tells it only to the window with the focus:
// KWin's keyboard layouts on the session's D-Bus (org.kde.keyboard, /Layouts,
// org.kde.KeyboardLayouts), which Plasma's layout switcher uses too. It is asked before every
// state, so a switch the user makes reaches the next character, and it switches KWin's layout for
// a character only another layout has (SelectGroup); the keyboard switches back after it.

#include <memory>
#include <optional>

#include "platform/keycode/layout_source.h"

struct sd_bus;

namespace lk {

class KdeKeyboardLayouts final : public ILayoutSource {
public:
    // `layout` must outlive this. Without a session bus, or where KWin does not answer, the
    // layout's own group is left as it is.
    explicit KdeKeyboardLayouts(ILayoutSource& layout);
    ~KdeKeyboardLayouts() override;
    KdeKeyboardLayouts(const KdeKeyboardLayouts&) = delete;
    KdeKeyboardLayouts& operator=(const KdeKeyboardLayouts&) = delete;

    LayoutState Current() override;
    bool SelectGroup(unsigned group) override;

private:
    std::optional<unsigned> ActiveLayout();

    ILayoutSource& layout_;
    sd_bus* bus_ = nullptr;
};

}  // namespace lk
