// Turning a keystroke script into key actions: construction, Compile and its helpers.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "engine/keystroke_engine.h"
#include "platform/cp1252_text.h"
#include "platform/keyboard.h"

namespace {

// A "<" opens a keyword only when a space or ">" follows within this many characters.
constexpr std::size_t kKeywordScanLength = 19;

constexpr std::size_t kNoClose = std::string::npos;

bool IsCSpace(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

// Reads a number as atoi does (leading C-locale blanks, an optional sign, digits up to the first
// other character, 0 when there are none), but holds a number beyond 32 bits at the nearest limit
// instead of overflowing.
std::int32_t ReadNumber(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && IsCSpace(text[at])) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    constexpr std::int64_t kMagnitudeLimit =
        static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1;
    std::int64_t magnitude = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        if (magnitude < kMagnitudeLimit) {
            magnitude = magnitude * 10 + (text[at] - '0');
        }
    }
    if (magnitude > kMagnitudeLimit) {
        magnitude = kMagnitudeLimit;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(value);
}

KeyAction ModifierAction(lk::BYTE vk, PressCode press) {
    KeyAction action;
    action.vk = vk;
    action.scan = lk::MapVirtualKeyA(vk, MAPVK_VK_TO_VSC);
    action.press = press;
    return action;
}

// The state of one compilation. Positions are std::size_t, so a script of any length compiles
// without overflow.
class ScriptCompiler {
public:
    ScriptCompiler(const std::string& script, ActionList& actions)
        : script_(script), actions_(actions) {}

    void CompileScript() {
        std::size_t position = 0;
        while (position < script_.size()) {
            const bool lastCharacter = position + 1 == script_.size();
            if (literal_ || script_[position] != '<' || lastCharacter) {
                position = CharacterStep(position);
            } else {
                position = KeywordStep(position);
            }
        }
    }

    // How the bytes of a literal text stand for characters.
    enum class Encoding { kWindows1252, kUtf8 };

    // One character keystroke for each character of the text; control characters step as they
    // do in a script.
    void CompileLiteral(Encoding encoding) {
        for (std::size_t position = 0; position < script_.size();) {
            const auto byte = static_cast<unsigned char>(script_[position]);
            if (byte < 0x20 || byte == 0x7F) {
                position = CharacterStep(position);
                continue;
            }
            KeyAction character;
            character.op = OP_TYPE_CHARACTER;
            character.arg = static_cast<std::int32_t>(encoding == Encoding::kUtf8
                                                          ? NextCodePoint(position)
                                                          : NextWindows1252Character(position));
            Append(character);
        }
    }

private:
    char32_t NextWindows1252Character(std::size_t& position) const {
        const auto byte = static_cast<unsigned char>(script_[position++]);
        // An undefined byte stays the C1 control of its value, as Windows reads it, which no
        // keyboard types.
        return lk::Cp1252ToUnicode(byte).value_or(byte);
    }

    // The code point at `position` of UTF-8 text; a malformed sequence is U+FFFD.
    char32_t NextCodePoint(std::size_t& position) const {
        const auto at = [&](std::size_t i) { return static_cast<unsigned char>(script_[i]); };
        const unsigned char lead = at(position);
        const std::size_t extra = lead < 0xC2   ? 0
                                  : lead < 0xE0 ? 1
                                  : lead < 0xF0 ? 2
                                  : lead < 0xF5 ? 3
                                                : 0;
        if (lead < 0x80) {
            ++position;
            return lead;
        }
        if (extra == 0 || script_.size() - position - 1 < extra) {
            ++position;
            return 0xFFFD;
        }
        char32_t codePoint = lead & (0x3F >> extra);
        for (std::size_t i = 1; i <= extra; ++i) {
            if ((at(position + i) & 0xC0) != 0x80) {
                ++position;
                return 0xFFFD;
            }
            codePoint = codePoint << 6 | (at(position + i) & 0x3F);
        }
        position += extra + 1;
        return codePoint;
    }

    struct Chord {
        bool alt = false;
        bool ctrl = false;
        bool shift = false;
    };

    void Append(const KeyAction& action) { actions_.push_back(action); }

    void ReleaseChord() {
        if (chord_.alt) {
            Append(altUp_);
        }
        if (chord_.ctrl) {
            Append(ctrlUp_);
        }
        if (chord_.shift) {
            Append(shiftUp_);
        }
    }

    std::size_t CharacterStep(std::size_t position) {
        literal_ = false;
        const auto translated = static_cast<std::uint16_t>(lk::VkKeyScanA(script_[position]));
        const auto vk = static_cast<lk::BYTE>(translated & 0xFFU);
        const unsigned shiftState = translated >> 8U;
        const bool shift = (shiftState & 1U) != 0;
        const bool ctrl = (shiftState & 2U) != 0;
        const bool alt = (shiftState & 4U) != 0;
        if (shift) {
            Append(shiftDown_);
        }
        if (ctrl) {
            Append(ctrlDown_);
        }
        if (alt) {
            Append(altDown_);
        }
        KeyAction tap;
        tap.vk = vk;
        tap.scan = lk::MapVirtualKeyA(vk, MAPVK_VK_TO_VSC);
        tap.press = PRESS_TAP;
        tap.op = OP_KEY;
        Append(tap);
        if (alt) {
            Append(altUp_);
        }
        if (ctrl) {
            Append(ctrlUp_);
        }
        if (shift) {
            Append(shiftUp_);
        }
        ReleaseChord();
        chord_ = {};
        return position + 1;
    }

    // `position` is a "<" with at least one character behind it. Returns where compiling goes
    // on; a "<" that opens no keyword returns its own position with the literal flag set, so the
    // next step types it.
    std::size_t KeywordStep(std::size_t position) {
        literal_ = false;
        const std::size_t textStart = position + 1;
        const std::size_t scanEnd =
            textStart + std::min(kKeywordScanLength, script_.size() - textStart);
        std::size_t terminator = textStart;
        while (terminator < scanEnd && script_[terminator] != ' ' && script_[terminator] != '>') {
            ++terminator;
        }
        if (terminator == scanEnd) {
            literal_ = true;
            return position;
        }
        const bool spaceTerminated = script_[terminator] == ' ';
        std::size_t resume = terminator + 1;

        keywordText_.assign(script_, textStart, terminator - textStart);
        const KeywordClass keywordClass = CKeystrokeEngine::ClassifyKeyword(keywordText_, scratch_);
        const bool takesNumber = keywordClass == KW_REPEAT || keywordClass == KW_DELAY;

        if (spaceTerminated && !takesNumber) {
            const std::size_t close = FindClose(resume);
            if (close == kNoClose) {
                literal_ = true;
                return position;
            }
            resume = close + 1;
        }
        if (keywordClass != KW_NONE && keywordClass != KW_ACTION) {
            ReleaseChord();
        }
        switch (keywordClass) {
            case KW_NONE:
                literal_ = true;
                return position;
            case KW_NO_CHANGE:
                chord_ = {};
                break;
            case KW_ACTION:
                Append(scratch_);
                ReleaseChord();
                chord_ = {};
                break;
            case KW_ALT:
                Append(altDown_);
                chord_ = {.alt = true};
                break;
            case KW_CTRL:
                Append(ctrlDown_);
                chord_ = {.ctrl = true};
                break;
            case KW_SHIFT:
                Append(shiftDown_);
                chord_ = {.shift = true};
                break;
            case KW_CTRL_ALT:
                Append(ctrlDown_);
                Append(altDown_);
                chord_ = {.alt = true, .ctrl = true};
                break;
            case KW_CTRL_SHIFT:
                Append(ctrlDown_);
                Append(shiftDown_);
                chord_ = {.ctrl = true, .shift = true};
                break;
            case KW_ALT_SHIFT:
                Append(shiftDown_);
                Append(altDown_);
                chord_ = {.alt = true, .shift = true};
                break;
            case KW_CTRL_ALT_SHIFT:
                Append(ctrlDown_);
                Append(altDown_);
                Append(shiftDown_);
                chord_ = {.alt = true, .ctrl = true, .shift = true};
                break;
            case KW_REPEAT:
            case KW_DELAY:
                if (spaceTerminated) {
                    resume = AppendCounted(resume);
                }
                chord_ = {};
                break;
        }
        return resume;
    }

    // The number of "REPEAT" and "DELAY" runs up to the next ">", or to the end of the text when
    // there is none; in that case compiling resumes right behind the keyword's space.
    std::size_t AppendCounted(std::size_t argumentStart) {
        const std::size_t close = FindClose(argumentStart);
        const std::size_t argumentEnd = close == kNoClose ? script_.size() : close;
        scratch_.arg = ReadNumber(
            std::string_view(script_).substr(argumentStart, argumentEnd - argumentStart));
        Append(scratch_);
        return close == kNoClose ? argumentStart : close + 1;
    }

    // The first ">" at or behind `from`, or kNoClose. Arguments are found without being copied,
    // and the last answer is kept: a script of many unclosed arguments ("<ENTER <ENTER ...")
    // would otherwise search the same stretch again and again and compile in quadratic time.
    // The stretch [closeSearchFrom_, close_) is known to hold no ">".
    std::size_t FindClose(std::size_t from) {
        if (from < closeSearchFrom_) {
            const std::size_t gap =
                std::string_view(script_).substr(from, closeSearchFrom_ - from).find('>');
            closeSearchFrom_ = from;
            if (gap != std::string_view::npos) {
                close_ = from + gap;
            }
            return close_;
        }
        const std::size_t knownEnd = close_ == kNoClose ? script_.size() : close_;
        if (from > knownEnd) {
            closeSearchFrom_ = from;
            close_ = script_.find('>', from);
        }
        return close_;
    }

    const std::string& script_;
    ActionList& actions_;
    const KeyAction shiftDown_ = ModifierAction(VK_SHIFT, PRESS_DOWN);
    const KeyAction ctrlDown_ = ModifierAction(VK_CONTROL, PRESS_DOWN);
    const KeyAction altDown_ = ModifierAction(VK_MENU, PRESS_DOWN);
    const KeyAction shiftUp_ = ModifierAction(VK_SHIFT, PRESS_UP);
    const KeyAction ctrlUp_ = ModifierAction(VK_CONTROL, PRESS_UP);
    const KeyAction altUp_ = ModifierAction(VK_MENU, PRESS_UP);
    Chord chord_;
    bool literal_ = false;
    KeyAction scratch_;
    std::string keywordText_;
    // Nothing searched yet: the empty stretch at the end is the only one known to hold no ">".
    std::size_t closeSearchFrom_ = script_.size();
    std::size_t close_ = kNoClose;
};

}  // namespace

CKeystrokeEngine::CKeystrokeEngine(const std::string& script) : m_strScript(script) {
    Compile();
}

CKeystrokeEngine::CKeystrokeEngine(const std::string& text, LiteralText) : m_strScript(text) {
    CompileLiteral();
}

CKeystrokeEngine::CKeystrokeEngine(const std::vector<Piece>& pieces) {
    for (const Piece& piece : pieces) {
        m_strScript += piece.text;
    }
    CompilePieces(pieces);
}

void CKeystrokeEngine::Compile() {
    ScriptCompiler compiler(m_strScript, m_actions);
    m_actions.clear();
    ReserveActions();
    compiler.CompileScript();
}

void CKeystrokeEngine::CompileLiteral() {
    ScriptCompiler compiler(m_strScript, m_actions);
    m_actions.clear();
    ReserveActions();
    compiler.CompileLiteral(ScriptCompiler::Encoding::kWindows1252);
}

void CKeystrokeEngine::CompilePieces(const std::vector<Piece>& pieces) {
    m_actions.clear();
    ReserveActions();
    for (const Piece& piece : pieces) {
        ScriptCompiler compiler(piece.text, m_actions);
        if (piece.literal) {
            compiler.CompileLiteral(piece.utf8 ? ScriptCompiler::Encoding::kUtf8
                                               : ScriptCompiler::Encoding::kWindows1252);
        } else {
            compiler.CompileScript();
        }
    }
}

void CKeystrokeEngine::ReserveActions() {
    // A character takes at most three actions unless it needs CTRL or ALT (a capital: SHIFT
    // down, tap, SHIFT up). Growing by doubling instead would copy the list over and over and
    // touch about twice its size in fresh memory; the part of this room that stays unused is
    // never touched, so a large list costs no more memory than it fills.
    constexpr std::size_t kActionsPerCharacter = 3;
    if (m_strScript.size() <= m_actions.max_size() / kActionsPerCharacter) {
        m_actions.reserve(m_strScript.size() * kActionsPerCharacter);
    }
}

std::int32_t CKeystrokeEngine::ReadArgument(const std::string& script, std::string& argument,
                                            std::int32_t start) {
    argument.clear();
    // A start outside the text reads an empty argument that runs into the end.
    if (start < 0 || static_cast<std::size_t>(start) >= script.size()) {
        return 0;
    }
    const std::string_view rest = std::string_view(script).substr(static_cast<std::size_t>(start));
    // The distance to behind the ">" must fit the 32-bit result; a ">" farther away than that
    // counts as missing.
    constexpr std::size_t kLongestCountable =
        static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) - 1;
    const std::size_t close = rest.substr(0, kLongestCountable + 1).find('>');
    if (close == std::string_view::npos) {
        argument.assign(rest);
        return 0;
    }
    argument.assign(rest.substr(0, close));
    return static_cast<std::int32_t>(close + 1);
}
