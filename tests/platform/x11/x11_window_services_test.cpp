#include "platform/x11/x11_window_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// After GoogleTest, whose own names Xlib's macros would replace.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace lk {
namespace {

HWND ToHandle(Window window) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
}

// Windows of a client of our own on the display in $DISPLAY, which runs no window manager: the
// tests give them the properties a manager and a toolkit would.
class WindowServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        connection_ = XConnection::Open();
        ASSERT_NE(connection_, nullptr) << "no X display; run under with_xvfb.sh";
        client_ = XOpenDisplay(nullptr);
        services_ = std::make_unique<X11WindowServices>(*connection_);
    }
    void TearDown() override {
        // GoogleTest runs TearDown even when an assertion ended SetUp early, and client_ is still
        // null then. Closing the connection makes the server destroy the windows made over it, so
        // they do not show up in the next test's lists.
        if (client_ != nullptr) {
            XCloseDisplay(client_);
        }
    }

    Window Create(Window parent) {
        const Window window = XCreateSimpleWindow(client_, parent, 0, 0, 50, 50, 0, 0, 0);
        XMapWindow(client_, window);
        return window;
    }
    // A top-level window inside a frame, as a reparenting manager leaves it, with WM_STATE set.
    Window CreateFramedClient() {
        const Window frame = Create(DefaultRootWindow(client_));
        const Window client = Create(frame);
        // Xlib takes format 32 data as an array of long, even where long has 64 bits; a 32-bit
        // element type would be misread there.
        const long state[2] = {NormalState, None};
        const Atom wmState = XInternAtom(client_, "WM_STATE", False);
        XChangeProperty(client_, client, wmState, wmState, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(state), 2);
        return client;
    }
    void SetUtf8Title(Window window, const std::string& utf8) {
        XChangeProperty(client_, window, XInternAtom(client_, "_NET_WM_NAME", False),
                        XInternAtom(client_, "UTF8_STRING", False), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(utf8.data()),
                        static_cast<int>(utf8.size()));
    }
    void SetClass(Window window, const char* name, const char* className) {
        XClassHint hint{const_cast<char*>(name), const_cast<char*>(className)};
        XSetClassHint(client_, window, &hint);
    }
    // Returns once the server has processed everything sent so far; False keeps queued events.
    void Sync() { XSync(client_, False); }

    std::string Title(Window window) {
        char buffer[255] = {};
        const int length = services_->GetWindowTextA(ToHandle(window), buffer, sizeof buffer);
        return {buffer, static_cast<std::size_t>(length)};
    }

    // The parameter carries the address of the caller's vector; returning TRUE keeps the
    // enumeration going.
    static BOOL Collect(HWND window, LPARAM parameter) {
        reinterpret_cast<std::vector<HWND>*>(parameter)->push_back(window);
        return TRUE;
    }

    std::unique_ptr<XConnection> connection_;
    Display* client_ = nullptr;
    // Declared after connection_, which it is built on, so it is destroyed first.
    std::unique_ptr<X11WindowServices> services_;
};

TEST_F(WindowServicesTest, WithoutAManagerListsTheClientsInsideTheirFrames) {
    const Window first = CreateFramedClient();
    const Window second = CreateFramedClient();
    Create(DefaultRootWindow(client_));  // no WM_STATE anywhere: not a client
    Sync();

    std::vector<HWND> listed;
    ASSERT_TRUE(services_->EnumWindows(Collect, reinterpret_cast<LPARAM>(&listed)));
    // The clients are expected, not their frames, in order of creation.
    EXPECT_EQ(listed, (std::vector<HWND>{ToHandle(first), ToHandle(second)}));
}

TEST_F(WindowServicesTest, TitlesAndClassesInTheProgramsCodePage) {
    const Window utf8 = CreateFramedClient();
    SetUtf8Title(utf8, "Notizen \xE2\x80\x93 K\xC3\xA4se \xE2\x82\xAC \xE2\x86\x92 \xE4\xB8\xAD");
    const Window legacy = CreateFramedClient();
    // Sets only WM_NAME, so this title has to be found without _NET_WM_NAME.
    XStoreName(client_, legacy, "Caf\xE9 old");
    SetClass(legacy, "xterm", "XTerm");
    Sync();

    // En dash, a-umlaut and euro are in the code page; the arrow and the ideograph are not.
    EXPECT_EQ(Title(utf8), "Notizen \x96 K\xE4se \x80 ? ?");
    EXPECT_EQ(Title(legacy), "Caf\xE9 old");

    char buffer[255] = {};
    EXPECT_EQ(services_->GetClassNameA(ToHandle(legacy), buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "XTerm");
    // This window has no WM_CLASS: the result is 0 and the "XTerm" left in the buffer must be
    // cleared.
    EXPECT_EQ(services_->GetClassNameA(ToHandle(utf8), buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");

    // Cut to the buffer, NUL-terminated.
    char small[5] = {};
    // Five bytes hold four characters and the NUL; the count returned leaves the NUL out.
    EXPECT_EQ(services_->GetWindowTextA(ToHandle(legacy), small, sizeof small), 4);
    EXPECT_STREQ(small, "Caf\xE9");
}

TEST_F(WindowServicesTest, ChildrenAndTheirTextsReachGrandchildren) {
    const Window top = CreateFramedClient();
    const Window child = Create(top);
    const Window grandchild = Create(child);
    XStoreName(client_, grandchild, "Save changes?");
    Sync();

    std::vector<HWND> children;
    ASSERT_TRUE(
        services_->EnumChildWindows(ToHandle(top), Collect, reinterpret_cast<LPARAM>(&children)));
    // Depth is covered too, each parent ahead of its own child.
    EXPECT_EQ(children, (std::vector<HWND>{ToHandle(child), ToHandle(grandchild)}));

    char text[1024] = {};
    DWORD_PTR copied = 0;
    EXPECT_NE(services_->SendMessageTimeoutA(ToHandle(grandchild), WM_GETTEXT, sizeof text,
                                             reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 1000,
                                             &copied),
              0);
    EXPECT_EQ(copied, 13U);
    EXPECT_STREQ(text, "Save changes?");
}

TEST_F(WindowServicesTest, AVanishedWindowIsEmptyNotFatal) {
    const Window gone = CreateFramedClient();
    XStoreName(client_, gone, "short-lived");
    Sync();
    XDestroyWindow(client_, gone);
    // The destruction must have reached the server before the queries. Requests naming a dead
    // window raise BadWindow, and Xlib's default error handler would end the process.
    Sync();

    EXPECT_EQ(Title(gone), "");
    char buffer[255] = {};
    EXPECT_EQ(services_->GetClassNameA(ToHandle(gone), buffer, sizeof buffer), 0);
    std::vector<HWND> children;
    services_->EnumChildWindows(ToHandle(gone), Collect, reinterpret_cast<LPARAM>(&children));
    EXPECT_TRUE(children.empty());
    EXPECT_FALSE(services_->SetForegroundWindow(ToHandle(gone)));
}

TEST_F(WindowServicesTest, WithoutAManagerTheFocusIsTheForeground) {
    const Window first = CreateFramedClient();
    const Window second = CreateFramedClient();
    Sync();

    EXPECT_TRUE(services_->SetForegroundWindow(ToHandle(first)));
    EXPECT_EQ(services_->GetForegroundWindow(), ToHandle(first));
    // Focus on a window inside the client counts for the client.
    const Window inner = Create(second);
    Sync();
    // The server accepts the focus only for a viewable window, which is why Create maps each one.
    XSetInputFocus(client_, inner, RevertToParent, CurrentTime);
    Sync();
    EXPECT_EQ(services_->GetForegroundWindow(), ToHandle(second));
}

TEST_F(WindowServicesTest, LowerCasesTheCodePage) {
    // No single offset fits: \xC4 becomes \xE4 (+0x20), \x8A becomes \x9A (+0x10) and \x9F becomes
    // \xFF (+0x60). \xD7, the multiplication sign, sits among the capitals but has no lower case,
    // so it must stay.
    std::string text = "ABC \xC4\xD6\xDC \xD7 \x8A\x8C\x8E\x9F xyz";
    EXPECT_EQ(services_->CharLowerBuffA(text.data(), static_cast<DWORD>(text.size())), text.size());
    EXPECT_EQ(text, "abc \xE4\xF6\xFC \xD7 \x9A\x9C\x9E\xFF xyz");
}

}  // namespace
}  // namespace lk
