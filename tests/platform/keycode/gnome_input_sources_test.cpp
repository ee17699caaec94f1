#include "platform/keycode/gnome_input_sources.h"

#include <gtest/gtest.h>

#include "platform/xkb/xkb_keymap.h"

namespace lk {
namespace {

TEST(GroupOfLayoutTest, TheInputSourceInUseIsFoundByWhatItsKeysType) {
    XkbLayoutNames names;
    names.layout = "de,ru,us";
    names.variant = "nodeadkeys,,";
    const XkbKeymapPtr keymap = CompileKeymap(names);
    ASSERT_NE(keymap, nullptr);
    EXPECT_EQ(GroupOfLayout(keymap.get(), "us"), 2U);
    EXPECT_EQ(GroupOfLayout(keymap.get(), "ru"), 1U);
    EXPECT_EQ(GroupOfLayout(keymap.get(), "de+nodeadkeys"), 0U);
    // Dead keys type no character of their own: de and de+nodeadkeys type alike.
    EXPECT_EQ(GroupOfLayout(keymap.get(), "de"), 0U);
    EXPECT_EQ(GroupOfLayout(keymap.get(), "fr"), std::nullopt);
    EXPECT_EQ(GroupOfLayout(keymap.get(), "no-such-layout"), std::nullopt);
}

}  // namespace
}  // namespace lk
