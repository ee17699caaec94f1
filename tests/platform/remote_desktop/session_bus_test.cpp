// Which names the session bus serves, asked of a bus daemon of the test's own: a name owned now,
// one the bus starts on demand (and must not start for the question), one it knows nothing of.

#include "platform/remote_desktop/session_bus.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/scratch_folder.h"

namespace lk {
namespace {

// dbus-daemon on a socket in the scratch folder, with one service it can start on demand: a
// shell line that leaves a file behind.
class PrivateSessionBus {
public:
    explicit PrivateSessionBus(const ScratchFolder& scratch) : started_(scratch.File("started")) {
        std::filesystem::create_directory(scratch.File("services"));
        std::ofstream(scratch.File("services/org.larkspur.OnDemand.service"))
            << "[D-BUS Service]\nName=org.larkspur.OnDemand\nExec=/bin/sh -c 'touch " << started_
            << "'\n";
        const std::string config = scratch.File("session.conf");
        std::ofstream(config) << "<busconfig><type>session</type><listen>unix:path="
                              << scratch.File("bus") << "</listen><servicedir>"
                              << scratch.File("services")
                              << "</servicedir><policy context=\"default\">"
                                 "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                                 "<allow own=\"*\"/><allow user=\"*\"/>"
                                 "</policy></busconfig>\n";
        int address[2] = {-1, -1};
        if (pipe(address) != 0) {
            return;
        }
        const std::string printAddress = "--print-address=" + std::to_string(address[1]);
        const std::string configFile = "--config-file=" + config;
        char* argv[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>("--nofork"),
                        const_cast<char*>(configFile.c_str()),
                        const_cast<char*>(printAddress.c_str()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, address[0]);
        if (posix_spawnp(&daemon_, "dbus-daemon", &actions, nullptr, argv, environ) != 0) {
            daemon_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(address[1]);
        FILE* line = fdopen(address[0], "r");
        char text[512] = {};
        if (line != nullptr && std::fgets(text, sizeof text, line) != nullptr) {
            address_ = text;
            address_.erase(address_.find_last_not_of('\n') + 1);
        }
        if (line != nullptr) {
            std::fclose(line);
        }
    }
    ~PrivateSessionBus() {
        if (daemon_ > 0) {
            kill(daemon_, SIGTERM);
            waitpid(daemon_, nullptr, 0);
        }
    }
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // Empty when no bus daemon could be started.
    const std::string& address() const { return address_; }
    bool OnDemandServiceStarted() const { return std::filesystem::exists(started_); }

private:
    std::string started_;
    pid_t daemon_ = -1;
    std::string address_;
};

TEST(SessionBus, ServesTheNamesOwnedOrStartedOnDemandWithoutStartingThem) {
    const ScratchFolder scratch;
    const PrivateSessionBus daemon(scratch);
    if (daemon.address().empty()) {
        GTEST_SKIP() << "dbus-daemon could not be started";
    }
    ASSERT_EQ(setenv("DBUS_SESSION_BUS_ADDRESS", daemon.address().c_str(), 1), 0);
    sd_bus* owner = nullptr;
    ASSERT_GE(sd_bus_open_user(&owner), 0);
    ASSERT_GE(sd_bus_request_name(owner, "org.larkspur.Owned", 0), 0);

    const auto bus = SessionBus::Open();
    ASSERT_NE(bus, nullptr);
    EXPECT_TRUE(bus->Serves("org.larkspur.Owned"));
    EXPECT_TRUE(bus->Serves("org.larkspur.OnDemand"));
    EXPECT_FALSE(bus->Serves("org.larkspur.Nobody"));
    EXPECT_FALSE(daemon.OnDemandServiceStarted()) << "asking started the service";
    sd_bus_flush_close_unref(owner);
}

}  // namespace
}  // namespace lk
