#include "app/start_up.h"

#include <CLI/CLI.hpp>
#include <exception>

#include "app/desktop_windows.h"
#include "app/larkspur_app.h"
#include "app/output/read_log.h"
#include "app/settings/command_line.h"

namespace lk {
namespace {

// From the settings on: the one-instance lock before anything of the desktop is opened.
int Start(const Settings& settings, IStartUpHooks& hooks) {
    const std::string refusal = hooks.TakeLock();
    if (!refusal.empty()) {
        hooks.Tell(refusal, Message::kRefusal);
        return 1;
    }
    // Opens the read log: a second instance leaves it alone.
    theApp.SetOutputPolicy(settings.policy);
    hooks.OpenPlatform(settings);
    hooks.MakeToolkit();
    const ScopedPlatform platform(hooks.Parts());
    TellIfNoWindowCanMatch(settings.policy);
    return hooks.RunEventLoop();
}

}  // namespace

int StartUp(int argc, const char* const* argv, IStartUpHooks& hooks) {
    try {
        CLI::App commandLine("", "larkspur");
        hooks.AddOptions(commandLine);
        const SettingsOptions settingsOptions(commandLine);
        try {
            commandLine.parse(argc, argv);
        } catch (const CLI::CallForHelp&) {
            hooks.Tell(commandLine.help(), Message::kInformation);
            return 0;
        } catch (const CLI::CallForVersion& version) {
            hooks.Tell(version.what(), Message::kInformation);
            return 0;
        } catch (const CLI::ParseError& error) {
            hooks.Tell(CommandLineErrorText(commandLine, error), Message::kUsage);
            return 2;
        }
        if (const std::optional<int> status = hooks.ApplyOptions()) {
            return *status;
        }
        const Settings settings = settingsOptions.Resolve(hooks.DefaultSettingsFiles());
        if (settingsOptions.PrintRequested()) {
            hooks.Tell(PrintSettings(settings), Message::kInformation);
            return 0;
        }
        return Start(settings, hooks);
    } catch (const SettingsError& error) {
        hooks.Tell(error.what(), Message::kFailure);
        return 2;
    } catch (const ReadLogError& error) {
        hooks.Tell(error.what(), Message::kFailure);
        return 2;
    } catch (const PlatformError& error) {
        hooks.Tell(error.what(), Message::kFailure);
        return 1;
    } catch (const std::exception& error) {
        // Anything else is a fault of the program itself, still told rather than aborting.
        hooks.Tell(error.what(), Message::kFailure);
        return 1;
    }
}

}  // namespace lk
