// The settings loader and the output template on arbitrary bytes. The first byte chooses whether
// the rest is a settings file or a template. A file either loads or is refused with a
// SettingsError that names the file; a loaded file prints to a text that loads back to the same
// settings. A template either parses or is refused at a position inside it; a parsed template
// puts the ID and the tag's records in as literal text wherever "{id}", "{text}" and "{uri}"
// stood, and compiles around them.

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/settings/settings.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_platform.h"

namespace {

constexpr const char* kSource = "fuzz.toml";

void CheckSettingsFile(const std::string& text) {
    lk::Settings settings;
    try {
        lk::LoadSettingsText(text, kSource, settings);
    } catch (const lk::SettingsError& error) {
        FUZZ_CHECK(std::string(error.what()).rfind(std::string(kSource) + ":", 0) == 0);
        return;
    }
    const std::string printed = lk::PrintSettings(settings);
    lk::Settings reloaded;
    lk::LoadSettingsText(printed, "printed.toml", reloaded);
    for (const lk::SettingDefinition& definition : lk::SettingDefinitions()) {
        FUZZ_CHECK(definition.read(reloaded.policy) == definition.read(settings.policy));
    }
}

void CheckTemplate(const std::string& text) {
    lk::OutputTemplate parsed;
    try {
        parsed = lk::OutputTemplate::Parse(text);
    } catch (const lk::TemplateError& error) {
        FUZZ_CHECK(error.Position() >= 1 && error.Position() <= text.size() + 1);
        return;
    }
    FUZZ_CHECK(parsed.Text() == text);
    // An ID or a record full of keyword syntax stays text: each of its bytes is one tap.
    const std::string id = "<ENTER>{id}";
    const lk::TagValues values{id, id, id};
    std::size_t idPieces = 0;
    for (const CKeystrokeEngine::Piece& piece : parsed.Pieces(values)) {
        if (piece.literal) {
            FUZZ_CHECK(piece.text == id);
            ++idPieces;
        }
    }
    FUZZ_CHECK(idPieces >= 1);
    FUZZ_CHECK(parsed.Expanded(values).find(id) != std::string::npos);
    const CKeystrokeEngine engine(parsed.Pieces(values));
    const CKeystrokeEngine idAlone(id, CKeystrokeEngine::LiteralText{});
    FUZZ_CHECK(engine.Actions().size() >= idPieces * idAlone.Actions().size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const lk::ScopedPlatform platform(fuzz::SimPartsBeside());
    if (size == 0) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if ((data[0] & 1U) == 0) {
        CheckSettingsFile(text);
    } else {
        CheckTemplate(text);
    }
    return 0;
}
