/*
 * Drives StartUp from its arguments to its exit status over a simulated platform, and checks how
 * far it gets, what it returns and what it tells the user. The fixture turns a list of arguments
 * into argv and passes in hooks that append a name at each step, so comparing the whole list
 * proves both the order and the point where the start ended. A test sets the hooks' public fields
 * before the run to refuse the lock, end at the options, throw at a named step or act inside the
 * loop.
 */
#include "app/start_up.h"

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/larkspur_app.h"
#include "app/output/read_log.h"
#include "platform/sim/sim_platform.h"
#include "tests/support/scratch_folder.h"

namespace lk {
namespace {

// Hooks that note each step the start-up takes and each text it tells, and fail where a test
// says.
class RecordingHooks final : public IStartUpHooks {
public:
    // Leaves no entry in steps, so a command line that ends the start while it is parsed, such as
    // --help, shows as an empty list.
    void AddOptions(CLI::App& commandLine) override {
        commandLine.set_version_flag("--version", "larkspur 9.8.7", "show the version");
    }
    // Notes its step directly and not through Step, so failingStep cannot make it throw. Returning
    // no files keeps the settings of the machine that runs the tests out of the result.
    std::vector<std::string> DefaultSettingsFiles() const override {
        steps.emplace_back("settings");
        return {};
    }
    void Tell(const std::string& text, Message kind) override { told.emplace_back(kind, text); }
    std::optional<int> ApplyOptions() override {
        Step("options");
        return optionsStatus;
    }
    std::string TakeLock() override {
        Step("lock");
        return refusal;
    }
    void OpenPlatform(const Settings&) override {
        Step("platform");
        sim.notices.Report({NoticeKind::kRouteChosen, "typing through the simulated desktop"});
    }
    void MakeToolkit() override { Step("toolkit"); }
    Platform Parts() override {
        Step("parts");
        return sim.Parts();
    }
    // The 5 differs from the statuses 0, 1 and 2 that the other tests expect, so getting it back
    // from StartUp proves that the loop's own result is passed on.
    int RunEventLoop() override {
        Step("loop");
        if (duringLoop) {
            duringLoop();
        }
        return 5;
    }

    mutable std::vector<std::string> steps;
    std::vector<std::pair<Message, std::string>> told;
    std::optional<int> optionsStatus;
    std::string refusal;
    std::string failingStep;
    // Must hold an exception whenever failingStep names a step that is reached: rethrowing a null
    // exception_ptr is undefined.
    std::exception_ptr failure;
    std::function<void()> duringLoop;
    SimPlatform sim;

private:
    // The name is noted before the throw, so a failing step is the last entry in steps.
    void Step(const char* name) {
        steps.emplace_back(name);
        if (name == failingStep) {
            std::rethrow_exception(failure);
        }
    }
};

class StartUpTest : public ::testing::Test {
protected:
    // The program name goes in first because argv[0] is not an option: Run({"--version"}) passes
    // an argc of 2. The pointers in argv point into arguments, which must not change once they are
    // taken.
    int Run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "larkspur");
        std::vector<const char*> argv;
        argv.reserve(arguments.size());
        for (const std::string& argument : arguments) {
            argv.push_back(argument.c_str());
        }
        return StartUp(static_cast<int>(argv.size()), argv.data(), hooks);
    }

    RecordingHooks hooks;
};

using Steps = std::vector<std::string>;

TEST_F(StartUpTest, TheLockComesBeforeThePlatformAndTheToolkitAfterIt) {
    // Reported from inside the loop, this reaches sim.notices only if the parts the hooks handed
    // over are in effect by then.
    hooks.duringLoop = [] { ReportNotice({NoticeKind::kReadNotTyped, "the reader is gone"}); };
    EXPECT_EQ(Run({}), 5);
    EXPECT_EQ(hooks.steps,
              (Steps{"options", "settings", "lock", "platform", "toolkit", "parts", "loop"}));
    // What the platform and the application report while they run goes to the notices, not to
    // the start-up's messages.
    EXPECT_EQ(hooks.sim.notices.Reported(),
              (std::vector<Notice>{
                  {NoticeKind::kRouteChosen, "typing through the simulated desktop"},
                  {NoticeKind::kReadNotTyped, "the reader is gone"},
              }));
    EXPECT_TRUE(hooks.told.empty());
}

TEST_F(StartUpTest, ASecondInstanceIsRefusedBeforeItOpensAnything) {
    hooks.refusal = "already running on display :5";
    EXPECT_EQ(Run({}), 1);
    EXPECT_EQ(hooks.steps, (Steps{"options", "settings", "lock"}));
    const std::vector<std::pair<Message, std::string>> expected = {
        {Message::kRefusal, "already running on display :5"}};
    EXPECT_EQ(hooks.told, expected);
}

TEST_F(StartUpTest, PrintingTheSettingsNeedsNoLock) {
    // Set to show that it is not asked for: had TakeLock been called, "lock" would be among the
    // steps.
    hooks.refusal = "already running on display :5";
    EXPECT_EQ(Run({"--print-settings", "--template", "{id}"}), 0);
    EXPECT_EQ(hooks.steps, (Steps{"options", "settings"}));
    ASSERT_EQ(hooks.told.size(), 1U);
    EXPECT_EQ(hooks.told[0].first, Message::kInformation);
    EXPECT_NE(hooks.told[0].second.find("template = \"{id}\""), std::string::npos)
        << hooks.told[0].second;
}

TEST_F(StartUpTest, AProgramOptionThatIsAllToDoEndsTheStart) {
    // A status from ApplyOptions, even a non-zero one, is a finished run and not a failure to
    // report, so nothing is told and the settings are not looked up.
    hooks.optionsStatus = 1;
    EXPECT_EQ(Run({}), 1);
    EXPECT_EQ(hooks.steps, Steps{"options"});
    EXPECT_TRUE(hooks.told.empty());
}

// What goes wrong at each step: the exit status, how the user is told, and the last step taken.
struct Failure {
    const char* name;
    std::vector<std::string> arguments;
    const char* failingStep;
    std::exception_ptr failure;
    int status;
    Message kind;
    std::string text;
    Steps steps;
};

TEST_F(StartUpTest, EachFailureHasItsStatusAndItsMessage) {
    const ScratchFolder folder;
    const std::string missingFile = folder.File("missing.toml");
    const std::string logInMissingFolder = folder.File("gone") + "/reads.csv";
    // The steps place each check: an unknown option is found before any step, a bad value after
    // the settings, a read log that cannot be opened after the lock but before the platform. The
    // last two rows both fail in the loop yet expect 2 and 1, so the status follows the type of
    // the exception, which exception_ptr preserves.
    const std::vector<Failure> failures = {
        {"help", {"--help"}, "", nullptr, 0, Message::kInformation, "Usage: larkspur", {}},
        {"version", {"--version"}, "", nullptr, 0, Message::kInformation, "larkspur 9.8.7", {}},
        {"unknown option",
         {"--bogus"},
         "",
         nullptr,
         2,
         Message::kUsage,
         "unknown option --bogus; try --help",
         {}},
        {"bad setting",
         {"--format", "octal"},
         "",
         nullptr,
         2,
         Message::kFailure,
         "--format: \"octal\" is not one of",
         {"options", "settings"}},
        {"settings file",
         {"--settings", missingFile},
         "",
         nullptr,
         2,
         Message::kFailure,
         "cannot read the settings file",
         {"options", "settings"}},
        {"read log",
         {"--log", logInMissingFolder},
         "",
         nullptr,
         2,
         Message::kFailure,
         "cannot open the read log",
         {"options", "settings", "lock"}},
        {"no desktop",
         {},
         "platform",
         std::make_exception_ptr(PlatformError("cannot open the X display")),
         1,
         Message::kFailure,
         "cannot open the X display",
         {"options", "settings", "lock", "platform"}},
        {"toolkit",
         {},
         "toolkit",
         std::make_exception_ptr(std::runtime_error("no screen")),
         1,
         Message::kFailure,
         "no screen",
         {"options", "settings", "lock", "platform", "toolkit"}},
        {"read log while running",
         {},
         "loop",
         std::make_exception_ptr(ReadLogError("the disk is full")),
         2,
         Message::kFailure,
         "the disk is full",
         {"options", "settings", "lock", "platform", "toolkit", "parts", "loop"}},
        {"fault while running",
         {},
         "loop",
         std::make_exception_ptr(std::logic_error("a fault")),
         1,
         Message::kFailure,
         "a fault",
         {"options", "settings", "lock", "platform", "toolkit", "parts", "loop"}},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.name);
        // One set of hooks serves every row, so what the previous row noted has to go before the
        // next run.
        hooks.steps.clear();
        hooks.told.clear();
        hooks.failingStep = failure.failingStep;
        hooks.failure = failure.failure;
        EXPECT_EQ(Run(failure.arguments), failure.status);
        EXPECT_EQ(hooks.steps, failure.steps);
        // Calling back() on an empty vector is undefined, so this ends the whole test, not just
        // the row.
        ASSERT_FALSE(hooks.told.empty());
        const auto& [kind, text] = hooks.told.back();
        EXPECT_EQ(kind, failure.kind);
        EXPECT_NE(text.find(failure.text), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace lk
