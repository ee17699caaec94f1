// The pieces of the remote desktop portal's handshake that hold without a desktop: where the
// portal puts a request's Response, what a Response carries, and the restore token kept between
// runs.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/remote_desktop/portal_remote_desktop.h"
#include "platform/remote_desktop/restore_token_store.h"

namespace lk {
namespace {

TEST(PortalRequestPath, IsTheSendersNameWithoutColonAndDotsThenTheToken) {
    EXPECT_EQ(PortalRequestPath(":1.42", "larkspur_7_1"),
              "/org/freedesktop/portal/desktop/request/1_42/larkspur_7_1");
    EXPECT_EQ(PortalRequestPath(":1.2.3", "t"), "/org/freedesktop/portal/desktop/request/1_2_3/t");
}

// A Response signal as the portal sends it, sealed and ready to read. Messages are made on a
// connection that has started (on one end of a socket pair); nothing is sent.
class PortalResponseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets_), 0);
        ASSERT_GE(sd_bus_new(&bus_), 0);
        ASSERT_GE(sd_bus_set_fd(bus_, sockets_[0], sockets_[0]), 0);
        ASSERT_GE(sd_bus_start(bus_), 0);
    }
    void TearDown() override {
        sd_bus_message_unref(signal_);
        sd_bus_close_unref(bus_);
        close(sockets_[1]);
    }

    sd_bus_message* NewResponse(std::uint32_t code) {
        EXPECT_GE(sd_bus_message_new_signal(bus_, &signal_,
                                            "/org/freedesktop/portal/desktop/request/1_1/t",
                                            "org.freedesktop.portal.Request", "Response"),
                  0);
        EXPECT_GE(sd_bus_message_append(signal_, "u", code), 0);
        EXPECT_GE(sd_bus_message_open_container(signal_, 'a', "{sv}"), 0);
        return signal_;
    }
    sd_bus_message* Sealed() {
        EXPECT_GE(sd_bus_message_close_container(signal_), 0);
        EXPECT_GE(sd_bus_message_seal(signal_, 1, 0), 0);
        EXPECT_GE(sd_bus_message_rewind(signal_, 1), 0);
        return signal_;
    }

    int sockets_[2] = {-1, -1};
    sd_bus* bus_ = nullptr;
    sd_bus_message* signal_ = nullptr;
};

TEST_F(PortalResponseTest, StartGrantsKeyboardAndToken) {
    sd_bus_message* m = NewResponse(0);
    sd_bus_message_append(m, "{sv}", "devices", "u", 1U);
    sd_bus_message_append(m, "{sv}", "restore_token", "s", "0f1e-token");
    // Results of other types are passed over: streams are a(ua{sv}).
    sd_bus_message_open_container(m, 'e', "sv");
    sd_bus_message_append(m, "s", "streams");
    sd_bus_message_open_container(m, 'v', "a(ua{sv})");
    sd_bus_message_append(m, "a(ua{sv})", 1, 44U, 0);
    sd_bus_message_close_container(m);
    sd_bus_message_close_container(m);
    sd_bus_message_append(m, "{sv}", "clipboard_enabled", "b", 1);
    const PortalResponse response = ReadPortalResponse(Sealed());
    EXPECT_EQ(response.code, 0U);
    EXPECT_EQ(response.numbers.at("devices"), 1U);
    EXPECT_EQ(response.strings.at("restore_token"), "0f1e-token");
    EXPECT_EQ(response.strings.size(), 1U);
    EXPECT_EQ(response.numbers.size(), 1U);
}

TEST_F(PortalResponseTest, SessionHandleAsStringOrObjectPath) {
    for (const char* type : {"s", "o"}) {
        sd_bus_message* m = NewResponse(0);
        sd_bus_message_append(m, "{sv}", "session_handle", type,
                              "/org/freedesktop/portal/desktop/session/1_1/s");
        EXPECT_EQ(ReadPortalResponse(Sealed()).strings.at("session_handle"),
                  "/org/freedesktop/portal/desktop/session/1_1/s")
            << type;
        sd_bus_message_unref(signal_);
        signal_ = nullptr;
    }
}

TEST_F(PortalResponseTest, RefusalCarriesItsCode) {
    NewResponse(1);
    const PortalResponse response = ReadPortalResponse(Sealed());
    EXPECT_EQ(response.code, 1U);
    EXPECT_TRUE(response.strings.empty());
}

class RestoreTokenStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/larkspur-token-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(RestoreTokenStoreTest, SavedTokenIsReadBackAndReplaced) {
    const RestoreTokenStore store(dir_ / "state" / "larkspur" / "remote-desktop-token");
    EXPECT_EQ(store.Load(), "");
    std::string error;
    ASSERT_TRUE(store.Save("first", error)) << error;
    EXPECT_EQ(store.Load(), "first");
    ASSERT_TRUE(store.Save("second", error)) << error;
    EXPECT_EQ(store.Load(), "second");
    struct stat status {};
    ASSERT_EQ(stat(store.file().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600U);
    EXPECT_FALSE(std::filesystem::exists(store.file().string() + ".new"));
}

TEST_F(RestoreTokenStoreTest, UnwritablePlaceIsReportedAndKeepsNothing) {
    std::ofstream(dir_ / "state") << "a file where the directory should be";
    const RestoreTokenStore store(dir_ / "state" / "larkspur" / "remote-desktop-token");
    std::string error;
    EXPECT_FALSE(store.Save("token", error));
    EXPECT_NE(error.find("state"), std::string::npos) << error;
    EXPECT_EQ(store.Load(), "");
}

TEST(RestoreTokenStoreDefaultPath, StateHomeThenHomeRelativeStateHomeIgnored) {
    const char* savedState = std::getenv("XDG_STATE_HOME");
    const char* savedHome = std::getenv("HOME");
    const std::string state = savedState != nullptr ? savedState : "";
    const std::string home = savedHome != nullptr ? savedHome : "";

    setenv("XDG_STATE_HOME", "/s", 1);
    setenv("HOME", "/h", 1);
    EXPECT_EQ(RestoreTokenStore::DefaultPath(), "/s/larkspur/remote-desktop-token");
    setenv("XDG_STATE_HOME", "relative", 1);
    EXPECT_EQ(RestoreTokenStore::DefaultPath(), "/h/.local/state/larkspur/remote-desktop-token");
    unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(RestoreTokenStore::DefaultPath(), "/h/.local/state/larkspur/remote-desktop-token");
    unsetenv("HOME");
    EXPECT_EQ(RestoreTokenStore::DefaultPath(), std::nullopt);

    savedState != nullptr ? setenv("XDG_STATE_HOME", state.c_str(), 1) : unsetenv("XDG_STATE_HOME");
    savedHome != nullptr ? setenv("HOME", home.c_str(), 1) : unsetenv("HOME");
}

}  // namespace
}  // namespace lk
