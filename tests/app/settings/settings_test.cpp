// The settings file and the command-line options: every setting reaches the policy, and bad
// input is refused with its place named.

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <fstream>
#include <string>
#include <vector>

#include "app/settings/command_line.h"
#include "app/settings/settings.h"
#include "tests/support/scratch_folder.h"

namespace lk {
namespace {

// Loads settings from text, from a file and from command-line options, and checks the resulting
// policy, the printout and the error messages. Loaded lays a text over default settings under the
// name larkspur.toml, which then turns up in the origins and in errors. FromCommandLine goes the
// longer way: it writes a settings file, parses the arguments and lets Resolve put the options
// above the file. Refused values come back as a SettingsError, whose text the table tests search
// for the expected wording. Some printouts are loaded again to show that they keep the meaning of
// the settings they came from.
Settings Loaded(const std::string& text) {
    Settings settings;
    LoadSettingsText(text, "larkspur.toml", settings);
    return settings;
}

TEST(SettingsFile, EverySettingReachesThePolicy) {
    // Where the next test names a default, the value here differs from it, so a setting that gets
    // lost on the way shows up.
    const Settings settings = Loaded(R"([output]
template = "<CTRL>a{id}<TAB>"
format = "decimal"
hex_case = "lower"
[reads]
once_per_presentation = true
absent_ticks = 5
[target]
title = "Notepad"
exact_title = true
class = "Edit"
[typing]
key_delay_ms = 0
[feedback]
flash = true
[log]
file = "reads.csv"
[reader]
kind = "pcsc"
pcsc_name = "ACR122"
[ndef]
max_length = 64
language = "de"
)");
    const OutputPolicy& policy = settings.policy;
    EXPECT_EQ(policy.outputTemplate.Text(), "<CTRL>a{id}<TAB>");
    EXPECT_EQ(policy.format, IdFormat::kDecimal);
    EXPECT_EQ(policy.hexCase, HexCase::kLower);
    EXPECT_TRUE(policy.oncePerPresentation);
    EXPECT_EQ(policy.absentTicks, 5);
    EXPECT_EQ(policy.targetTitle, "Notepad");
    EXPECT_TRUE(policy.exactTitle);
    EXPECT_EQ(policy.targetClass, "Edit");
    EXPECT_EQ(policy.keyDelayMs, 0);
    EXPECT_TRUE(policy.flash);
    EXPECT_EQ(policy.logFile, "reads.csv");
    EXPECT_EQ(policy.readerKind, ReaderKind::kPcsc);
    EXPECT_EQ(policy.pcscName, "ACR122");
    EXPECT_EQ(policy.ndefMaxLength, 64);
    EXPECT_EQ(policy.ndefLanguage, "de");
    // An origin that still said "default" would fail here, so a setting that is listed in origins
    // has to be set in the text above.
    for (const auto& [name, origin] : settings.origins) {
        EXPECT_EQ(origin, "larkspur.toml") << name;
    }
}

TEST(SettingsFile, TheDefaultsAreTodaysBehaviourAndPrintBackToThemselves) {
    const Settings defaults;
    const OutputPolicy& policy = defaults.policy;
    EXPECT_EQ(policy.outputTemplate.Text(), "{id}\r\n");
    EXPECT_EQ(policy.format, IdFormat::kStored);
    EXPECT_FALSE(policy.oncePerPresentation);
    EXPECT_FALSE(policy.TargetsAWindow());
    EXPECT_EQ(policy.keyDelayMs, 10);
    EXPECT_FALSE(policy.flash);
    EXPECT_TRUE(policy.logFile.empty());

    const std::string printed = PrintSettings(defaults);
    // The line end is printed as the escapes \r\n, so the value stays on one line. The origin
    // follows as a TOML comment, which a reload skips.
    EXPECT_NE(printed.find("template = \"{id}\\r\\n\"  # from default"), std::string::npos)
        << printed;
    // The printout is a settings file: loading it gives the same printout, origins aside.
    Settings reloaded = Loaded(R"([output]
template = "{id}\"\\\t"
[target]
title = "a \"quoted\" title")");
    // Two rounds of printing and loading: a quote, a backslash or a tab that was escaped wrongly
    // would change or break the text on the way.
    const std::string again = PrintSettings(Loaded(PrintSettings(reloaded)));
    // In the file the template is written {id}\"\\\t, which TOML decodes to {id}, a quote, a
    // backslash and a real tab.
    EXPECT_EQ(Loaded(again).policy.outputTemplate.Text(), "{id}\"\\\t");
    EXPECT_EQ(Loaded(again).policy.targetTitle, "a \"quoted\" title");
}

// Left unset, one read per presentation is each reader's own default; the printout says which one
// applies, and where both readers may be in use it writes no value that would load back as a
// choice the user never made.
TEST(SettingsFile, OncePerPresentationDefaultsByReaderAndPrintsWhichApplies) {
    // For each reader kind, what the readers it uses get: 1 once per presentation, 0 every tick,
    // -1 a reader the kind does not use.
    const struct {
        const char* kind;
        int module;
        int pcsc;
        const char* printed;
    } cases[] = {
        {"auto", 0, 1,
         "# once_per_presentation from default: false (every tick) for the TQ9 "
         "module, true (once per presentation) for PC/SC readers\n"},
        {"tq9", 0, -1, "once_per_presentation = false  # from default: every tick"},
        {"pcsc", -1, 1, "once_per_presentation = true  # from default: once per"},
    };
    // The flag passed to OncePerPresentation picks the reader: false asks for the TQ9 module, true
    // for a PC/SC reader.
    const auto expectReads = [](const OutputPolicy& policy, int module, int pcsc) {
        if (module >= 0) {
            EXPECT_EQ(policy.OncePerPresentation(false), module == 1);
        }
        if (pcsc >= 0) {
            EXPECT_EQ(policy.OncePerPresentation(true), pcsc == 1);
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const Settings settings = Loaded(std::string("[reader]\nkind = \"") + c.kind + "\"\n");
        expectReads(settings.policy, c.module, c.pcsc);
        const std::string printed = PrintSettings(settings);
        EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;
        // Asks again after loading the printout. For "auto" the printout has just a comment, so
        // the setting stays unset; a written true would change the module's answer, and a written
        // false would change the PC/SC one.
        expectReads(Loaded(printed).policy, c.module, c.pcsc);
    }
    // A value from the file wins over the reader's default, which for PC/SC would be true.
    const Settings chosen = Loaded("[reads]\nonce_per_presentation = false\n");
    EXPECT_FALSE(chosen.policy.OncePerPresentation(true));
    EXPECT_NE(PrintSettings(chosen).find("once_per_presentation = false  # from larkspur.toml"),
              std::string::npos);
}

TEST(SettingsFile, BadFilesAreRefusedAtTheirPlace) {
    struct Case {
        const char* name;
        std::string text;
        // Searched for as a part of the error text, so a case may give just the piece that matters
        // to it.
        std::string message;
    };
    // Places are line:column, counted from 1. In absent_ticks = "3" the name, the equals sign and
    // the spaces take 15 columns, so the value is at 16. A template error adds a second place
    // inside the template, as in 2:12 with template character 1. The limits themselves are
    // allowed: 0 and 1001 lie one step outside 1 to 86400 and 0 to 1000. 9223372036854775807 is
    // the largest signed 64-bit number, so it still parses and it is the range check that refuses
    // it.
    const Case cases[] = {
        {"syntax", "[output]\ntemplate = \"{id}\n", "larkspur.toml:2:"},
        // The parser quotes the line break that ended the word; the message stays one line.
        {"misspelt true", "[feedback]\nflash = tru\n",
         "Error while parsing boolean: expected 'true', saw 'tru\\n'"},
        // A non-ASCII letter where the parser looks for whitespace (the library's test of it was
        // undefined for such letters).
        {"letter outside quotes", "[log]\n\u00e9 = 1\n", "larkspur.toml:2:1:"},
        {"unknown section", "[outptu]\ntemplate = \"{id}\"\n",
         "larkspur.toml:1:2: unknown section [outptu]"},
        {"unknown key", "[output]\ntemplat = \"{id}\"\n",
         "larkspur.toml:2:1: unknown key \"templat\" in [output]"},
        {"key outside a section", "template = \"{id}\"\n",
         "larkspur.toml:1:1: unknown section [template]"},
        {"section that is a value", "output = 3\n", "larkspur.toml:1:10: output must be a section"},
        {"wrong type: text", "[reads]\nabsent_ticks = \"3\"\n",
         "larkspur.toml:2:16: reads.absent_ticks must be a whole number"},
        {"wrong type: flag", "[feedback]\nflash = 1\n",
         "larkspur.toml:2:9: feedback.flash must be true or false"},
        {"wrong type: number", "[output]\ntemplate = 5\n",
         "output.template must be a text in quotes"},
        {"below range", "[reads]\nabsent_ticks = 0\n",
         "larkspur.toml:2:16: reads.absent_ticks: 0 is out of range (1 to 86400)"},
        {"above range", "[typing]\nkey_delay_ms = 1001\n",
         "typing.key_delay_ms: 1001 is out of range (0 to 1000)"},
        {"huge number", "[typing]\nkey_delay_ms = 9223372036854775807\n", "is out of range"},
        {"unknown word", "[output]\nformat = \"hex\"\n",
         "larkspur.toml:2:10: output.format: \"hex\" is not one of \"stored\", \"as-read\", "
         "\"decimal\""},
        {"template without id", "[output]\ntemplate = \"<ENTER>\"\n",
         "larkspur.toml:2:12: output.template: template character 1: the template has none of "
         "{id}, {text} and {uri}"},
        {"misspelt keyword", "[output]\ntemplate = \"{id}<ENTRE>\"\n",
         "template character 5: unknown keyword <ENTRE>"},
        {"chord written with its key", "[output]\ntemplate = \"<CTRL+A>{id}\"\n",
         "unknown keyword <CTRL+A> (a chord is written before its key: <CTRL>a)"},
        {"NUL in a title", "[target]\ntitle = \"a\\u0000b\"\n",
         "target.title: the text cannot hold a NUL character"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Loaded(c.text);
            ADD_FAILURE() << "loaded";
        } catch (const SettingsError& error) {
            // Another type of exception is not caught here and fails the test, so the parser's
            // syntax errors also have to arrive as a SettingsError.
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

TEST(SettingsFile, NonAsciiLettersLoadWhereTheParserSkipsWhitespace) {
    // In a TOML text between triple quotes, a backslash at the end of a line drops the line break
    // and the whitespace after it, up to the next other character. Here that is the non-ASCII
    // letter, which has to end the skipping and stay in the text.
    EXPECT_EQ(
        Loaded("[output]\ntemplate = \"\"\"{id}\\\n  \u00c4\"\"\"\n").policy.outputTemplate.Text(),
        "{id}\u00c4");
}

TEST(SettingsFile, AFileThatCannotBeReadIsAnError) {
    Settings settings;
    const lk::ScratchFolder folder;
    // The folder is there but the file is not. Treating the missing file as an empty one would
    // quietly give the defaults.
    EXPECT_THROW(LoadSettingsFile(folder.File("no-such-larkspur.toml"), settings), SettingsError);
}

// Runs the settings options on `arguments` over a settings file with `fileText`.
Settings FromCommandLine(std::vector<std::string> arguments, const std::string& fileText) {
    // Declared first so that it is still in scope when Resolve reads the file.
    const lk::ScratchFolder folder;
    const std::string file = folder.File("larkspur_settings_test.toml");
    // The unnamed stream closes at the end of this statement, so the text is written out before
    // Resolve opens the file.
    std::ofstream(file, std::ios::binary) << fileText;
    CLI::App app;
    // Made before parse because it declares the options on app; Resolve then reads what parse
    // found.
    const SettingsOptions options(app);
    // The parser takes argv[0] as the program name and not as an argument.
    arguments.insert(arguments.begin(), "larkspur");
    std::vector<const char*> argv;
    argv.reserve(arguments.size());
    // The pointers refer to the strings in arguments, so that vector must not change from here
    // until parse is done.
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    app.parse(static_cast<int>(argv.size()), argv.data());
    return options.Resolve({file});
}

TEST(SettingsOptions, OptionsOverrideTheFileAndSayWhereEachValueCameFrom) {
    // The file sets the key delay to 3 and the absent ticks to 9, the options say 25 and 4, and
    // the options win.
    const Settings settings = FromCommandLine(
        {"--template", "{id}<TAB>", "--format", "as-read", "--hex-case", "lower", "--once",
         "--absent-ticks", "4", "--target-title", "Editor", "--exact-title", "--target-class",
         "Xterm", "--key-delay", "25", "--flash", "--log", "/tmp/x.csv"},
        "[typing]\nkey_delay_ms = 3\n[reads]\nabsent_ticks = 9\n");
    const OutputPolicy& policy = settings.policy;
    EXPECT_EQ(policy.outputTemplate.Text(), "{id}<TAB>");
    EXPECT_EQ(policy.format, IdFormat::kAsRead);
    EXPECT_EQ(policy.hexCase, HexCase::kLower);
    EXPECT_TRUE(policy.oncePerPresentation);
    EXPECT_EQ(policy.absentTicks, 4);
    EXPECT_EQ(policy.targetTitle, "Editor");
    EXPECT_TRUE(policy.exactTitle);
    EXPECT_EQ(policy.targetClass, "Xterm");
    EXPECT_EQ(policy.keyDelayMs, 25);
    EXPECT_TRUE(policy.flash);
    EXPECT_EQ(policy.logFile, "/tmp/x.csv");
    EXPECT_EQ(settings.origins.at("typing.key_delay_ms"), "--key-delay");

    // With --flash alone, the delay of 3 comes from the file, and the format, which neither source
    // sets, keeps the origin "default".
    const Settings fromFile = FromCommandLine({"--flash"}, "[typing]\nkey_delay_ms = 3\n");
    EXPECT_EQ(fromFile.policy.keyDelayMs, 3);
    // The origin may carry the scratch folder's path as well, so the test looks for the file name
    // inside it.
    EXPECT_NE(fromFile.origins.at("typing.key_delay_ms").find("larkspur_settings_test.toml"),
              std::string::npos);
    EXPECT_EQ(fromFile.origins.at("output.format"), "default");
}

TEST(SettingsOptions, BadOptionsNameTheOption) {
    // Much of the wording is shared with the settings file's errors, but the option's name stands
    // where the file has its line and column. "10ms" is refused as a whole and not cut down to 10.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--absent-ticks", "0"}, "--absent-ticks: 0 is out of range"},
        {{"--key-delay", "10ms"}, "--key-delay: \"10ms\" is not a whole number"},
        {{"--format", "binary"}, "--format: \"binary\" is not one of"},
        {{"--reader", "usb"}, "--reader: \"usb\" is not one of \"auto\", \"tq9\", \"pcsc\""},
        {{"--template", "{id"}, "--template: template character 1: '{' is not closed"},
    };
    for (const auto& [arguments, message] : cases) {
        SCOPED_TRACE(message);
        try {
            FromCommandLine(arguments, "");
            ADD_FAILURE() << "accepted";
        } catch (const SettingsError& error) {
            EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
        }
    }
    // An unknown option is refused by the parser itself, so it arrives as a CLI::ParseError and
    // not as a SettingsError. CommandLineErrorText turns it into one line for the user.
    CLI::App app;
    const SettingsOptions options(app);
    const char* argv[] = {"larkspur", "--foo"};
    try {
        app.parse(2, argv);
        ADD_FAILURE() << "accepted --foo";
    } catch (const CLI::ParseError& error) {
        EXPECT_EQ(CommandLineErrorText(app, error), "unknown option --foo; try --help");
    }
}

}  // namespace
}  // namespace lk
