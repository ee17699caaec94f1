#pragma once
// The start of both programs, in one order: the command line, the settings, the one-instance
// lock, the platform, the toolkit, then the event loop. A second instance is refused before it
// opens anything of the desktop: no display connection, no keyboard route, no remote-desktop
// session, no kernel keyboard. One mapping turns what goes wrong into the exit status: 2 for a
// bad command line, settings file or read log, 1 when the program cannot run or fails.
// Each program brings what differs through its hooks.

#include <optional>
#include <string>
#include <vector>

#include "app/settings/settings.h"
#include "platform/platform.h"

namespace CLI {
class App;
}  // namespace CLI

namespace lk {

// What a text for the user is, so that each program shows it in its own way.
enum class Message {
    kInformation,  // what the user asked for: the help, the version, the settings
    kUsage,        // why the command line does not parse
    kRefusal,      // another instance runs
    kFailure,      // why the program cannot start, or why it ended
};

// What a program does its own way at each step of the start. The hooks keep what they open for
// as long as they live, the lock first, and so must outlive the start-up's call.
class IStartUpHooks {
public:
    virtual ~IStartUpHooks() = default;

    // Describes the program and adds its own options to `commandLine`.
    virtual void AddOptions(CLI::App& commandLine) = 0;
    // The settings files looked for when the command line names none, the first found used.
    virtual std::vector<std::string> DefaultSettingsFiles() const = 0;
    virtual void Tell(const std::string& text, Message kind) = 0;
    // Acts on the program's own options once the command line has parsed, before the settings
    // are read; an exit status when an option was all the program had to do.
    virtual std::optional<int> ApplyOptions() = 0;
    // Takes the one-instance lock; why this instance does not start when another holds it,
    // else empty. Needs no display.
    virtual std::string TakeLock() = 0;
    // Opens the desktop under the program, which tells how it is reached through the program's
    // notices. Throws PlatformError.
    virtual void OpenPlatform(const Settings& settings) = 0;
    // The dialog toolkit, which may need what the platform opened.
    virtual void MakeToolkit() = 0;
    // Every part: the platform's, the toolkit, the program's status display and its notices.
    virtual Platform Parts() = 0;
    // Runs the program's windows until they close; the exit status.
    virtual int RunEventLoop() = 0;
};

// Reads the command line, the program's options and the settings' after them, and starts the
// program through `hooks`; the process's exit status. Nothing escapes: every failure is told
// through the hooks.
int StartUp(int argc, const char* const* argv, IStartUpHooks& hooks);

}  // namespace lk
