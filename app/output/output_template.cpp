/*
 * Turns template text into an ordered list of script parts and placeholder slots, then fills that
 * list for each read. Parse gathers characters into a script until it meets a placeholder or the
 * end, passes the script through one ScriptChecker, and stores it ahead of the placeholder's slot.
 * Pieces and Expanded walk the stored list with the values of one read: Pieces gives the engine
 * separate pieces marked as script or literal, and Expanded joins everything into one string.
 */
#include "app/output/output_template.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace lk {

namespace {

// As far as the engine looks behind a "<" for the end of a keyword's text.
constexpr std::size_t kKeywordScanLength = 19;

bool IsKeywordCharacter(char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '+';
}

// Compares by enumerator order, so the engine's chord classes must stay together between KW_ALT
// and KW_CTRL_ALT_SHIFT.
bool IsChord(KeywordClass keywordClass) {
    return keywordClass >= KW_ALT && keywordClass <= KW_CTRL_ALT_SHIFT;
}

// "<CTRL+A>" reads like a chord with its key, but the language writes the key after the chord's
// keyword: "<CTRL>a".
std::string ChordHint(std::string_view word) {
    const std::size_t plus = word.rfind('+');
    // The last '+' splits the word, so "CTRL+ALT+A" is tried as the chord "CTRL+ALT" with the key
    // "A". A word ending in '+' names no key and gets no hint.
    if (plus == std::string_view::npos || plus + 1 == word.size()) {
        return "";
    }
    const std::string_view chord = word.substr(0, plus);
    if (!IsChord(CKeystrokeEngine::KeywordClassOf(chord))) {
        return "";
    }
    std::string key(word.substr(plus + 1));
    if (key.size() == 1) {
        key[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(key[0])));
    } else {
        key = "<" + key + ">";
    }
    return " (a chord is written before its key: <" + std::string(chord) + ">" + key + ")";
}

// Follows one script part the way the engine will read it, looking for what the engine would
// quietly type as text although the writer meant a key: a misspelt or unclosed keyword. Also
// follows which modifiers are down, because a chord or a held modifier that is still down when
// the ID begins would turn the ID's characters into shortcuts.
class ScriptChecker {
public:
    // Checks one script part; what is held at its end carries over into the next part.
    void Check(const std::string& script, const std::vector<std::size_t>& positions) {
        // This only views the caller's string, which Parse clears after the call, so nothing may
        // read script_ between calls; ModifierDown uses just the two state members.
        script_ = script;
        positions_ = positions;
        std::size_t at = 0;
        while (at < script_.size()) {
            at = script_[at] == '<' ? Keyword(at) : Character(at);
        }
    }

    bool ModifierDown() const { return chordPending_ || locksHeld_ != 0; }

private:
    // A typed character uses up a waiting chord, but locks stay held until their unlock keyword.
    std::size_t Character(std::size_t at) {
        chordPending_ = false;
        return at + 1;
    }

    std::size_t Keyword(std::size_t at) {
        const std::size_t textStart = at + 1;
        const std::size_t scanEnd =
            textStart + std::min(kKeywordScanLength, script_.size() - textStart);
        std::size_t terminator = textStart;
        while (terminator < scanEnd && script_[terminator] != ' ' && script_[terminator] != '>') {
            ++terminator;
        }
        const std::string_view word(script_.data() + textStart, terminator - textStart);
        const bool looksLikeKeyword = !word.empty() && word.front() >= 'A' && word.front() <= 'Z' &&
                                      std::all_of(word.begin(), word.end(), IsKeywordCharacter);
        // Only the '<' is passed over as text, so the next character is examined afresh: in
        // "<<ENTER>" the second '<' still opens a keyword.
        if (!looksLikeKeyword) {
            return Character(at);
        }
        const KeywordClass keywordClass = CKeystrokeEngine::KeywordClassOf(word);
        if (terminator == scanEnd) {
            if (terminator == script_.size() && keywordClass != KW_NONE) {
                Fail(at, "the keyword <" + std::string(word) + " is not closed with '>'");
            }
            return Character(at);
        }
        // The scan limit covers only the name; after a space, the '>' may lie much further on. It
        // must come before the next placeholder, though, or the keyword counts as unclosed.
        const std::size_t close = script_.find('>', terminator);
        if (keywordClass == KW_NONE) {
            // An unknown word is an error only when '>' follows it directly; followed by a space
            // it passes as text.
            if (script_[terminator] == '>') {
                Fail(at, "unknown keyword <" + std::string(word) + ">" + ChordHint(word));
            }
            return Character(at);
        }
        if (close == std::string_view::npos) {
            Fail(at, "the keyword <" + std::string(word) + " is not closed with '>'");
        }
        Follow(word, keywordClass);
        return close + 1;
    }

    void Follow(std::string_view word, KeywordClass keywordClass) {
        if (IsChord(keywordClass)) {
            chordPending_ = true;
            return;
        }
        // Any other keyword uses up the chord, as a character does, so "<CTRL><ENTER>" leaves
        // nothing pending.
        chordPending_ = false;
        constexpr std::string_view kLocks[] = {"SHIFT", "CTRL", "ALT"};
        for (std::size_t i = 0; i < std::size(kLocks); ++i) {
            // SHIFT is bit value 1, CTRL 2 and ALT 4: SHIFT_LOCK then CTRL_LOCK gives 3, and
            // SHIFT_UNLOCK leaves 2. These are flags, not counts, so one unlock undoes repeated
            // locks.
            const unsigned bit = 1U << i;
            if (word == std::string(kLocks[i]) + "_LOCK") {
                locksHeld_ |= bit;
            } else if (word == std::string(kLocks[i]) + "_UNLOCK") {
                locksHeld_ &= ~bit;
            }
        }
    }

    [[noreturn]] void Fail(std::size_t at, const std::string& message) const {
        throw TemplateError(positions_[at], message);
    }

    std::string_view script_;
    // Runs parallel to script_, since a doubled brace takes two template characters but gives one
    // script character: in "{{<" the '<' has index 1 but position 3.
    std::vector<std::size_t> positions_;
    bool chordPending_ = false;
    unsigned locksHeld_ = 0;
};

}  // namespace

OutputTemplate::OutputTemplate() : OutputTemplate(Parse(kDefaultText)) {}

OutputTemplate OutputTemplate::Parse(const std::string& text) {
    // Starts from the Unparsed constructor because the default one calls Parse itself and would
    // recurse without end.
    OutputTemplate parsed(Unparsed{});
    parsed.text_ = text;
    std::string script;
    // The 1-based position in `text` of each character of `script`, for messages.
    std::vector<std::size_t> positions;
    ScriptChecker checker;
    bool hasPlaceholder = false;

    const auto endScriptPart = [&](std::size_t placeholderPosition, const std::string& name) {
        checker.Check(script, positions);
        // Position 0 stands for the end of the template, where no placeholder follows and a
        // modifier may still be down.
        if (placeholderPosition != 0) {
            if (checker.ModifierDown()) {
                throw TemplateError(placeholderPosition,
                                    "a chord or held modifier is still down where {" + name +
                                        "} begins; release it before the " +
                                        (name == "id" ? std::string("ID") : "{" + name + "}"));
            }
        }
        if (!script.empty()) {
            parsed.parts_.push_back({script, Slot::kScript});
        }
        script.clear();
        positions.clear();
    };

    for (std::size_t at = 0; at < text.size();) {
        const std::size_t position = at + 1;
        const char ch = text[at];
        // Doubled braces are taken first, in pairs from the left, so "{{id}}" is the text "{id}"
        // and "{{{id}" is a brace followed by the placeholder.
        if ((ch == '{' || ch == '}') && at + 1 < text.size() && text[at + 1] == ch) {
            script.push_back(ch);
            positions.push_back(position);
            at += 2;
            continue;
        }
        if (ch == '}') {
            throw TemplateError(position, "'}' without '{' (write '}}' for a brace)");
        }
        if (ch == '{') {
            const std::size_t close = text.find('}', at);
            if (close == std::string_view::npos) {
                throw TemplateError(position, "'{' is not closed (write '{{' for a brace)");
            }
            const std::string name = text.substr(at + 1, close - at - 1);
            const Slot slot = name == "id"     ? Slot::kId
                              : name == "text" ? Slot::kText
                              : name == "uri"  ? Slot::kUri
                                               : Slot::kScript;
            // kScript is the answer for a name that matched nothing; the match is exact, so "{ID}"
            // and "{ id }" are refused.
            if (slot == Slot::kScript) {
                throw TemplateError(position, "unknown placeholder {" + name +
                                                  "}; the placeholders are {id}, {text} and {uri}");
            }
            endScriptPart(position, name);
            parsed.parts_.push_back({"", slot});
            parsed.usesText_ = parsed.usesText_ || slot == Slot::kText;
            parsed.usesUri_ = parsed.usesUri_ || slot == Slot::kUri;
            hasPlaceholder = true;
            at = close + 1;
            continue;
        }
        script.push_back(ch);
        positions.push_back(position);
        ++at;
    }
    endScriptPart(0, "");
    if (!hasPlaceholder) {
        throw TemplateError(1, "the template has none of {id}, {text} and {uri}");
    }
    return parsed;
}

const std::string& OutputTemplate::ValueOf(Slot slot, const TagValues& values) {
    switch (slot) {
        case Slot::kText:
            return values.text;
        case Slot::kUri:
            return values.uri;
        default:
            return values.id;
    }
}

std::vector<CKeystrokeEngine::Piece> OutputTemplate::Pieces(const TagValues& values) const {
    std::vector<CKeystrokeEngine::Piece> pieces;
    pieces.reserve(parts_.size());
    for (const Part& part : parts_) {
        // The first flag makes the text literal, the second marks it as UTF-8: records are UTF-8,
        // while the ID, like the script, is Windows-1252.
        pieces.push_back(part.slot == Slot::kScript
                             ? CKeystrokeEngine::Piece{part.script, false}
                             : CKeystrokeEngine::Piece{ValueOf(part.slot, values), true,
                                                       part.slot != Slot::kId});
    }
    return pieces;
}

std::string OutputTemplate::Expanded(const TagValues& values) const {
    std::string expanded;
    for (const Part& part : parts_) {
        expanded += part.slot == Slot::kScript ? part.script : ValueOf(part.slot, values);
    }
    return expanded;
}

}  // namespace lk
