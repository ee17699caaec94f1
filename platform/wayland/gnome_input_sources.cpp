/*
 * Completes a keymap of several layouts with the active group, which it finds from the input
 * source GNOME's settings name as in use. Current takes the state from the wrapped layout source,
 * reads the source's type and id, and has GroupOfLayout compile that id alone and look for the
 * group with the same symbols. The answer is kept with the keymap, generation and id it was found
 * for, so the compile and search run again only when one of them changes.
 */
#include "platform/wayland/gnome_input_sources.h"

#include <gio/gio.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>

#include "platform/xkb/xkb_keymap.h"

namespace lk {
namespace {

constexpr const char* kSchema = "org.gnome.desktop.input-sources";

// The first (type, id) of a setting of type a(ss).
std::optional<std::pair<std::string, std::string>> FirstSource(GSettings* settings,
                                                               const char* key) {
    GVariant* value = g_settings_get_value(settings, key);
    std::optional<std::pair<std::string, std::string>> first;
    if (g_variant_is_of_type(value, G_VARIANT_TYPE("a(ss)")) && g_variant_n_children(value) > 0) {
        const gchar* type = nullptr;
        const gchar* id = nullptr;
        // The & in the format borrows the strings from the value instead of copying them, so the
        // pair must copy them before the unref below.
        g_variant_get_child(value, 0, "(&s&s)", &type, &id);
        first.emplace(type, id);
    }
    g_variant_unref(value);
    return first;
}

bool SameSyms(xkb_keymap* a, xkb_keycode_t keycode, xkb_layout_index_t groupA, xkb_keymap* b,
              xkb_level_index_t level) {
    const xkb_keysym_t* symsA = nullptr;
    const xkb_keysym_t* symsB = nullptr;
    const int countA = xkb_keymap_key_get_syms_by_level(a, keycode, groupA, level, &symsA);
    const int countB = xkb_keymap_key_get_syms_by_level(b, keycode, 0, level, &symsB);
    // The counts are compared first, so that symsB is never read past its end. A level that
    // neither key has gives zero symbols on both sides and counts as equal.
    return countA == countB && std::equal(symsA, symsA + countA, symsB);
}

}  // namespace

std::optional<unsigned> GroupOfLayout(xkb_keymap* keymap, const std::string& layout) {
    // GNOME joins layout and variant with a plus: "de+nodeadkeys" gives layout "de" and variant
    // "nodeadkeys". In "us" there is no plus, so the whole id is the layout and the variant stays
    // empty.
    const std::size_t plus = layout.find('+');
    XkbLayoutNames names;
    names.layout = layout.substr(0, plus);
    names.variant = plus == std::string::npos ? "" : layout.substr(plus + 1);
    const XkbKeymapPtr single = CompileKeymap(names);
    if (!single) {
        return std::nullopt;
    }
    // Only keycodes within the range of both keymaps are compared.
    const xkb_keycode_t first = std::max(xkb_keymap_min_keycode(keymap), xkb_keymap_min_keycode(single.get()));
    const xkb_keycode_t last = std::min(xkb_keymap_max_keycode(keymap), xkb_keymap_max_keycode(single.get()));
    for (xkb_layout_index_t group = 0; group < xkb_keymap_num_layouts(keymap); ++group) {
        bool same = true;
        // The first two levels of every key the layout has: where two layouts differ at all,
        // they differ there.
        for (xkb_keycode_t keycode = first; keycode <= last && same; ++keycode) {
            if (xkb_keymap_num_layouts_for_key(single.get(), keycode) == 0) {
                continue;
            }
            same = SameSyms(keymap, keycode, group, single.get(), 0) &&
                   SameSyms(keymap, keycode, group, single.get(), 1);
        }
        if (same) {
            // When several groups match, the lowest one is the answer.
            return group;
        }
    }
    return std::nullopt;
}

std::unique_ptr<GnomeInputSources> GnomeInputSources::Create(ILayoutSource& layout) {
    GSettingsSchemaSource* schemas = g_settings_schema_source_get_default();
    // g_settings_new aborts the program when the schema is not installed, so it is looked up
    // first; its absence means a desktop without these settings.
    GSettingsSchema* schema =
        schemas == nullptr ? nullptr : g_settings_schema_source_lookup(schemas, kSchema, TRUE);
    if (schema == nullptr) {
        return nullptr;
    }
    g_settings_schema_unref(schema);
    return std::unique_ptr<GnomeInputSources>(
        new GnomeInputSources(layout, g_settings_new(kSchema)));
}

GnomeInputSources::~GnomeInputSources() {
    g_object_unref(settings_);
}

std::optional<std::pair<std::string, std::string>> GnomeInputSources::SourceInUse() const {
    // The shell puts the source in use first in mru-sources; before the user has switched at
    // all, it may be empty, and the first of the sources is in use.
    auto source = FirstSource(settings_, "mru-sources");
    return source ? source : FirstSource(settings_, "sources");
}

LayoutState GnomeInputSources::Current() {
    LayoutState state = layout_.Current();
    // With one group at most there is nothing to choose, so the settings are not read.
    if (state.keymap == nullptr || xkb_keymap_num_layouts(state.keymap.get()) <= 1) {
        return state;
    }
    const auto source = SourceInUse();
    if (!source) {
        return state;
    }
    if (source->first != "xkb") {
        // An input method's engine types through a layout of its own choosing.
        state.groupKnown = false;
        return state;
    }
    // A failed search is kept too: an empty group_ stays until the keymap, generation or id
    // changes, so an id that matches no group is not compiled again on each call.
    if (state.keymap != keymap_ || state.generation != generation_ || source->second != source_) {
        keymap_ = state.keymap;
        generation_ = state.generation;
        source_ = source->second;
        group_ = GroupOfLayout(state.keymap.get(), source_);
    }
    // Without a match the group keeps the number the wrapped source gave, but is marked as not
    // known.
    state.groupKnown = group_.has_value();
    state.group = group_.value_or(state.group);
    return state;
}

}  // namespace lk
