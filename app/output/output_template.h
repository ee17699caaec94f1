#pragma once
// The text typed for a read: a keystroke script with "{id}" where the ID goes. The ID is always
// compiled as literal text, so no byte of it can open a keyword; "{{" and "}}" stand for a brace.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/keystroke_engine.h"

// A template that cannot be used, and the 1-based character position of the fault in it.
class TemplateError : public std::runtime_error {
public:
    TemplateError(std::size_t position, const std::string& message)
        : std::runtime_error(message), m_nPosition(position) {}
    std::size_t Position() const { return m_nPosition; }

private:
    std::size_t m_nPosition;
};

class OutputTemplate {
public:
    static constexpr const char* kDefaultText = "{id}\r\n";

    // The default template.
    OutputTemplate();
    // Throws TemplateError for an unknown placeholder, an unmatched brace, a template without
    // "{id}", a keyword that is misspelt or never closed, and a chord or held modifier still down
    // where the ID begins (it would turn the ID's characters into shortcuts).
    static OutputTemplate Parse(const std::string& text);

    // The template as it was written.
    const std::string& Text() const { return m_strText; }
    // The pieces to compile for one ID: script around literal ID text.
    std::vector<CKeystrokeEngine::Piece> Pieces(const std::string& id) const;
    // The script with the ID put in: what the bar window shows.
    std::string Expanded(const std::string& id) const;

private:
    struct Part {
        std::string script;
        bool isId = false;
    };

    struct Unparsed {};
    explicit OutputTemplate(Unparsed) {}

    std::string m_strText;
    std::vector<Part> m_parts;
};
