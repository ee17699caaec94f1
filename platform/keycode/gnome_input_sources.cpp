#include "platform/keycode/gnome_input_sources.h"

#include <gio/gio.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>

#include "platform/xkb/keysym_unicode.h"
#include "platform/xkb/xkb_handles.h"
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
        g_variant_get_child(value, 0, "(&s&s)", &type, &id);
        first.emplace(type, id);
    }
    g_variant_unref(value);
    return first;
}

// A state of `keymap` in `group`, with Shift held or not: as the keys type then, however many
// groups each key has.
XkbStatePtr GroupState(xkb_keymap* keymap, xkb_layout_index_t group, bool shift) {
    XkbStatePtr state(xkb_state_new(keymap));
    const xkb_mod_mask_t depressed = shift ? ModifierMask(keymap, XKB_MOD_NAME_SHIFT) : 0;
    xkb_state_update_mask(state.get(), depressed, 0, 0, 0, 0, group);
    return state;
}

// Whether `group` of `keymap` types what the single layout of `layout` does on every key that
// types a character there, plain and with Shift. Keys of other uses (modifiers, multimedia)
// differ between a layout compiled alone and the same layout as a later group.
bool TypesAs(xkb_keymap* keymap, xkb_layout_index_t group, xkb_keymap* layout) {
    const xkb_keycode_t first = xkb_keymap_min_keycode(layout);
    const xkb_keycode_t last = xkb_keymap_max_keycode(layout);
    for (const bool shift : {false, true}) {
        const XkbStatePtr ours = GroupState(keymap, group, shift);
        const XkbStatePtr theirs = GroupState(layout, 0, shift);
        for (xkb_keycode_t keycode = first; keycode <= last; ++keycode) {
            const xkb_keysym_t keysym = xkb_state_key_get_one_sym(theirs.get(), keycode);
            if (KeysymToUnicode(keysym) &&
                xkb_state_key_get_one_sym(ours.get(), keycode) != keysym) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

std::optional<unsigned> GroupOfLayout(xkb_keymap* keymap, const std::string& layout) {
    const std::size_t plus = layout.find('+');
    XkbLayoutNames names;
    names.layout = layout.substr(0, plus);
    names.variant = plus == std::string::npos ? "" : layout.substr(plus + 1);
    const XkbKeymapPtr single = CompileKeymap(names);
    if (!single) {
        return std::nullopt;
    }
    for (xkb_layout_index_t group = 0; group < xkb_keymap_num_layouts(keymap); ++group) {
        if (TypesAs(keymap, group, single.get())) {
            return group;
        }
    }
    return std::nullopt;
}

std::unique_ptr<GnomeInputSources> GnomeInputSources::Create(ILayoutSource& layout) {
    GSettingsSchemaSource* schemas = g_settings_schema_source_get_default();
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
    if (state.keymap != keymap_ || state.generation != generation_ || source->second != source_) {
        keymap_ = state.keymap;
        generation_ = state.generation;
        source_ = source->second;
        group_ = GroupOfLayout(state.keymap.get(), source_);
    }
    state.groupKnown = group_.has_value();
    state.group = group_.value_or(state.group);
    return state;
}

}  // namespace lk
