// Every setting users can make: the table the file, the command line and the printout share.

#include <limits>
#include <stdexcept>
#include <string>

#include "app/settings/settings.h"

namespace lk {

namespace {

constexpr std::int64_t kLongestAbsence = 86400;  // a day of ticks
constexpr std::int64_t kLongestKeyDelayMs = 1000;
// An NDEF file of a Type 4 tag holds at most this many bytes.
constexpr std::int64_t kLongestTagText = 65535;

// Needs a value that holds a text; std::get throws std::bad_variant_access otherwise. The
// reference is good only as long as the value is.
const std::string& Text(const SettingValue& value) {
    return std::get<std::string>(value);
}

// Checks the range while the number still has 64 bits, so a huge input is refused instead of
// wrapping in the cast; the limits passed in must themselves fit 32 bits. Both limits are allowed
// values: with 1 to 86400, 86400 passes and 0 throws "0 is out of range (1 to 86400)".
std::int32_t Number(const SettingValue& value, std::int64_t lowest, std::int64_t highest) {
    const std::int64_t number = std::get<std::int64_t>(value);
    if (number < lowest || number > highest) {
        throw std::invalid_argument(std::to_string(number) + " is out of range (" +
                                    std::to_string(lowest) + " to " + std::to_string(highest) +
                                    ")");
    }
    return static_cast<std::int32_t>(number);
}

// A text setting whose value is one of a few words.
template <class Enum, std::size_t N>
Enum Choice(const SettingValue& value, const std::pair<const char*, Enum> (&choices)[N]) {
    // Collects the words passed over, so that a failed search can list them all: "mixed" against
    // kHexCases gives "mixed" is not one of "upper", "lower". The comparison is exact, so "Upper"
    // is refused too.
    std::string words;
    for (const auto& [word, choice] : choices) {
        if (Text(value) == word) {
            return choice;
        }
        words += std::string(words.empty() ? "" : ", ") + "\"" + word + "\"";
    }
    throw std::invalid_argument("\"" + Text(value) + "\" is not one of " + words);
}

// The inverse of Choice, used to print a setting. A value without a row in the table gives an
// empty text, which Choice would not accept back.
template <class Enum, std::size_t N>
std::string Word(Enum choice, const std::pair<const char*, Enum> (&choices)[N]) {
    for (const auto& [word, candidate] : choices) {
        if (candidate == choice) {
            return word;
        }
    }
    return "";
}

const std::pair<const char*, IdFormat> kFormats[] = {
    {"stored", IdFormat::kStored},
    {"as-read", IdFormat::kAsRead},
    {"decimal", IdFormat::kDecimal},
    {"reversed", IdFormat::kReversed},
    {"decimal-reversed", IdFormat::kDecimalReversed}};
const std::pair<const char*, ReaderKind> kReaderKinds[] = {
    {"auto", ReaderKind::kAuto}, {"tq9", ReaderKind::kTq9}, {"pcsc", ReaderKind::kPcsc}};
const std::pair<const char*, HexCase> kHexCases[] = {{"upper", HexCase::kUpper},
                                                     {"lower", HexCase::kLower}};

// Window texts travel to the window finder, and the log's name to the C library, as C strings,
// which end at the first NUL.
const std::string& NulFreeText(const SettingValue& value) {
    // The search covers the string's whole length, so it also finds a NUL in the middle, where a C
    // string function would simply stop.
    if (Text(value).find('\0') != std::string::npos) {
        throw std::invalid_argument("the text cannot hold a NUL character");
    }
    return Text(value);
}

}  // namespace

const std::vector<SettingDefinition>& SettingDefinitions() {
    static const std::vector<SettingDefinition> definitions = {
        {"output", "template", "--template", "TEXT",
         "what is typed for a read: a keystroke script with {id} where the ID goes",
         [](OutputPolicy& p, const SettingValue& v) {
             try {
                 p.outputTemplate = OutputTemplate::Parse(Text(v));
             } catch (const TemplateError& error) {
                 throw std::invalid_argument("template character " +
                                             std::to_string(error.Position()) + ": " +
                                             error.what());
             }
         },
         [](const OutputPolicy& p) { return SettingValue(p.outputTemplate.Text()); }},
        {"output", "format", "--format", "FORMAT",
         "\"stored\" (most significant byte first; a PC/SC reader's own order), \"as-read\" "
         "(the order the reader sent), \"decimal\", \"reversed\" (the bytes the other way "
         "round) or \"decimal-reversed\" (the reversed bytes as a number, as many cards have "
         "it printed)",
         [](OutputPolicy& p, const SettingValue& v) { p.format = Choice(v, kFormats); },
         [](const OutputPolicy& p) { return SettingValue(Word(p.format, kFormats)); }},
        {"output", "hex_case", "--hex-case", "CASE", "\"upper\" or \"lower\" case hex digits",
         [](OutputPolicy& p, const SettingValue& v) { p.hexCase = Choice(v, kHexCases); },
         [](const OutputPolicy& p) { return SettingValue(Word(p.hexCase, kHexCases)); }},
        {"reads", "once_per_presentation", "--once", "",
         "type a held tag once, not on every tick (default: every tick for the TQ9 module, once "
         "for PC/SC readers)",
         [](OutputPolicy& p, const SettingValue& v) { p.oncePerPresentation = std::get<bool>(v); },
         [](const OutputPolicy& p) {
             return SettingValue(p.OncePerPresentation(p.readerKind == ReaderKind::kPcsc));
         }},
        {"reads", "absent_ticks", "--absent-ticks", "N",
         "ticks without the tag before it counts as presented again",
         [](OutputPolicy& p, const SettingValue& v) {
             p.absentTicks = Number(v, 1, kLongestAbsence);
         },
         [](const OutputPolicy& p) { return SettingValue(std::int64_t{p.absentTicks}); }},
        {"target", "title", "--target-title", "TEXT",
         "type only into a window whose title contains this text (empty: whatever has the focus)",
         [](OutputPolicy& p, const SettingValue& v) { p.targetTitle = NulFreeText(v); },
         [](const OutputPolicy& p) { return SettingValue(p.targetTitle); }},
        {"target", "exact_title", "--exact-title", "", "the title must match exactly",
         [](OutputPolicy& p, const SettingValue& v) { p.exactTitle = std::get<bool>(v); },
         [](const OutputPolicy& p) { return SettingValue(p.exactTitle); }},
        {"target", "class", "--target-class", "TEXT",
         "type only into a window of this class (empty: any class)",
         [](OutputPolicy& p, const SettingValue& v) { p.targetClass = NulFreeText(v); },
         [](const OutputPolicy& p) { return SettingValue(p.targetClass); }},
        {"typing", "key_delay_ms", "--key-delay", "MS", "pause after each key action",
         [](OutputPolicy& p, const SettingValue& v) {
             p.keyDelayMs = Number(v, 0, kLongestKeyDelayMs);
         },
         [](const OutputPolicy& p) { return SettingValue(std::int64_t{p.keyDelayMs}); }},
        {"feedback", "flash", "--flash", "", "blink the bar window after a typed read",
         [](OutputPolicy& p, const SettingValue& v) { p.flash = std::get<bool>(v); },
         [](const OutputPolicy& p) { return SettingValue(p.flash); }},
        {"log", "file", "--log", "FILE", "CSV file every read is appended to (empty: none)",
         [](OutputPolicy& p, const SettingValue& v) { p.logFile = NulFreeText(v); },
         [](const OutputPolicy& p) { return SettingValue(p.logFile); }},
        {"reader", "kind", "--reader", "KIND",
         "\"auto\" (whatever is attached), \"tq9\" (the Velmor-TQ9 module only) or \"pcsc\" "
         "(PC/SC readers only)",
         [](OutputPolicy& p, const SettingValue& v) { p.readerKind = Choice(v, kReaderKinds); },
         [](const OutputPolicy& p) { return SettingValue(Word(p.readerKind, kReaderKinds)); }},
        {"reader", "pcsc_name", "--pcsc-reader", "TEXT",
         "use only PC/SC readers whose name contains this text, in any case (empty: every one)",
         [](OutputPolicy& p, const SettingValue& v) { p.pcscName = Text(v); },
         [](const OutputPolicy& p) { return SettingValue(p.pcscName); }},
        {"ndef", "max_length", "--ndef-max-length", "N",
         "the most characters of a tag's {text} or {uri} that are typed; a longer one is refused",
         [](OutputPolicy& p, const SettingValue& v) {
             p.ndefMaxLength = Number(v, 1, kLongestTagText);
         },
         [](const OutputPolicy& p) { return SettingValue(std::int64_t{p.ndefMaxLength}); }},
        {"ndef", "language", "--ndef-language", "CODE",
         "the language whose Text record {text} takes when a tag has several, as \"de\" (empty: "
         "the first)",
         [](OutputPolicy& p, const SettingValue& v) { p.ndefLanguage = NulFreeText(v); },
         [](const OutputPolicy& p) { return SettingValue(p.ndefLanguage); }},
    };
    return definitions;
}

Settings::Settings() {
    // Every definition gets an origin here, which lets PrintSettings look each one up with at()
    // without meeting a missing name. The values themselves are the ones OutputPolicy starts with.
    for (const SettingDefinition& definition : SettingDefinitions()) {
        origins[definition.Name()] = "default";
    }
}

}  // namespace lk
