#pragma once
// The text typed for a read: a keystroke script with "{id}" where the ID goes, "{text}" where the
// tag's Text record goes and "{uri}" where its URI record goes. What goes in a placeholder is
// always compiled as literal text, so no byte of it can open a keyword; "{{" and "}}" stand for a
// brace.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/keystroke_engine.h"

namespace lk {

// A template that cannot be used, and the 1-based character position of the fault in it.
class TemplateError : public std::runtime_error {
public:
    TemplateError(std::size_t position, const std::string& message)
        : std::runtime_error(message), position_(position) {}
    std::size_t Position() const { return position_; }

private:
    std::size_t position_;
};

// What one read puts into a template's placeholders.
struct TagValues {
    std::string id;
    std::string text;
    std::string uri;
};

class OutputTemplate {
public:
    static constexpr const char* kDefaultText = "{id}\r\n";

    // The default template.
    OutputTemplate();
    // Throws TemplateError for an unknown placeholder, an unmatched brace, a template without any
    // of "{id}", "{text}" and "{uri}", a keyword that is misspelt or never closed, and a chord or
    // held modifier still down where a placeholder begins (it would turn its characters into
    // shortcuts).
    static OutputTemplate Parse(const std::string& text);

    // The template as it was written.
    const std::string& Text() const { return text_; }
    // The pieces to compile for one read: script around literal placeholder text.
    std::vector<CKeystrokeEngine::Piece> Pieces(const TagValues& values) const;
    std::vector<CKeystrokeEngine::Piece> Pieces(const std::string& id) const {
        return Pieces(TagValues{id, "", ""});
    }
    // The script with the values put in: what the bar window shows.
    std::string Expanded(const TagValues& values) const;
    std::string Expanded(const std::string& id) const { return Expanded(TagValues{id, "", ""}); }

    // Whether the template asks for the tag's Text or URI record, which only a tag's NDEF
    // message holds.
    bool UsesText() const { return usesText_; }
    bool UsesUri() const { return usesUri_; }

private:
    enum class Slot { kScript, kId, kText, kUri };
    struct Part {
        std::string script;
        Slot slot = Slot::kScript;
    };
    static const std::string& ValueOf(Slot slot, const TagValues& values);

    struct Unparsed {};
    explicit OutputTemplate(Unparsed) {}

    std::string text_;
    std::vector<Part> parts_;
    bool usesText_ = false;
    bool usesUri_ = false;
};

}  // namespace lk
