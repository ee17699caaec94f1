#pragma once
// A scripted desktop: windows with titles, class names, texts and children, a foreground window
// that tests can move at chosen times, and a record of every activation and text request.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/window_services.h"

namespace lk {

class SimDesktop final : public IWindowServices {
public:
    struct Window {
        std::string title;      // what GetWindowTextA returns
        std::string className;  // what GetClassNameA returns
        std::string text;       // what the window answers to WM_GETTEXT
        bool hung = false;      // a hung window answers no request
    };

    struct TextRequest {
        HWND window;
        UINT flags;
        UINT timeoutMs;
        bool answered;
    };

    // Scheduled foreground switches read the time from `clock`, which must outlive the desktop.
    explicit SimDesktop(IClock& clock) : clock_(clock) {}

    // Creates a window behind the ones that exist: top-level when `parent` is null, otherwise
    // inside `parent`. Enumeration offers windows in creation order.
    HWND AddWindow(const Window& window, HWND parent = nullptr);
    void SetHung(HWND window, bool hung);
    // Gives a window a new title, as a program does when its document changes.
    void SetTitle(HWND window, const std::string& title);

    // Moves the foreground as the user would: not recorded as an activation request.
    void SetForeground(HWND window);
    // From the given virtual time on, `window` has the foreground, as if the user had clicked it.
    void ScheduleForegroundSwitch(std::uint64_t atMs, HWND window);
    // While refused, SetForegroundWindow is recorded but leaves the foreground where it is.
    void SetActivationRefused(bool refused);
    // Runs after every enumeration callback, outside the desktop's own lock, so that a test can
    // make a search pause or yield in the middle of its walk.
    void SetAfterEachCallback(std::function<void()> hook);

    std::vector<HWND> ActivationRequests() const;
    std::vector<TextRequest> TextRequests() const;

    HWND GetForegroundWindow() override;
    BOOL SetForegroundWindow(HWND window) override;
    BOOL EnumWindows(WNDENUMPROC callback, LPARAM parameter) override;
    BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM parameter) override;
    int GetWindowTextA(HWND window, char* buffer, int maxCount) override;
    int GetClassNameA(HWND window, char* buffer, int maxCount) override;
    LRESULT SendMessageTimeoutA(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                                UINT timeoutMs, DWORD_PTR* result) override;
    // Windows-1252 folding, whatever the process locale.
    DWORD CharLowerBuffA(char* text, DWORD length) override;

private:
    struct Node {
        Window window;
        HWND handle = nullptr;
        HWND parent = nullptr;
    };
    struct Switch {
        std::uint64_t atMs;
        HWND window;
    };

    std::uint64_t Now() const;
    void ApplyDueSwitches();
    const Node* Find(HWND window) const;
    Node* Find(HWND window);
    void CollectDescendants(HWND parent, std::vector<HWND>& out) const;
    BOOL Walk(const std::vector<HWND>& windows, WNDENUMPROC callback, LPARAM parameter);

    IClock& clock_;
    mutable std::mutex mutex_;
    std::vector<Node> nodes_;
    HWND foreground_ = nullptr;
    std::vector<Switch> pendingSwitches_;
    bool activationRefused_ = false;
    std::function<void()> afterEachCallback_;
    std::vector<HWND> activationRequests_;
    std::vector<TextRequest> textRequests_;
};

}  // namespace lk
