/*
 * Simulates a window tree with a foreground window that can change on schedule. Nodes live in
 * nodes_ and point to their parent by handle; Find resolves a handle, and both enumerations gather
 * handles first and pass them to Walk. Scheduled switches have no timer: they take effect when
 * GetForegroundWindow or SetForegroundWindow next runs. mutex_ guards the state but is released
 * while callbacks and the hook run.
 */
#include "platform/sim/sim_desktop.h"

#include <algorithm>
#include <utility>

#include "platform/cp1252_text.h"
#include "platform/text_buffer.h"

namespace lk {

// A null parent makes a top-level window. Handles follow from the node count, 0x10010 for the
// first and 0x10020 for the second, so they stay distinct only as long as nodes_ never shrinks.
HWND SimDesktop::AddWindow(const Window& window, HWND parent) {
    const std::lock_guard lock(mutex_);
    // Handles are never dereferenced; distinct non-null values are all they need to be.
    const auto handle =
        reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x10000) + 0x10 * (nodes_.size() + 1));
    nodes_.push_back({window, handle, parent});
    return handle;
}

void SimDesktop::SetHung(HWND window, bool hung) {
    const std::lock_guard lock(mutex_);
    if (Node* node = Find(window)) {
        node->window.hung = hung;
    }
}

void SimDesktop::SetTitle(HWND window, const std::string& title) {
    const std::lock_guard lock(mutex_);
    if (Node* node = Find(window)) {
        node->window.title = title;
    }
}

void SimDesktop::SetForeground(HWND window) {
    const std::lock_guard lock(mutex_);
    foreground_ = window;
}

void SimDesktop::ScheduleForegroundSwitch(std::uint64_t atMs, HWND window) {
    const std::lock_guard lock(mutex_);
    // Keeps the list sorted by time, which ApplyDueSwitches relies on. Equal times go behind those
    // already there, so of two switches at 50 the one scheduled last wins.
    const auto later = std::upper_bound(
        pendingSwitches_.begin(), pendingSwitches_.end(), atMs,
        [](std::uint64_t time, const Switch& pending) { return time < pending.atMs; });
    pendingSwitches_.insert(later, {atMs, window});
}

void SimDesktop::SetActivationRefused(bool refused) {
    const std::lock_guard lock(mutex_);
    activationRefused_ = refused;
}

void SimDesktop::SetAfterEachCallback(std::function<void()> hook) {
    const std::lock_guard lock(mutex_);
    afterEachCallback_ = std::move(hook);
}

std::vector<HWND> SimDesktop::ActivationRequests() const {
    const std::lock_guard lock(mutex_);
    return activationRequests_;
}

std::vector<SimDesktop::TextRequest> SimDesktop::TextRequests() const {
    const std::lock_guard lock(mutex_);
    return textRequests_;
}

HWND SimDesktop::GetForegroundWindow() {
    const std::lock_guard lock(mutex_);
    ApplyDueSwitches();
    return foreground_;
}

BOOL SimDesktop::SetForegroundWindow(HWND window) {
    const std::lock_guard lock(mutex_);
    // Earlier switches must land first, or one already due would later override this activation.
    ApplyDueSwitches();
    // Logged before the checks, so refused requests and unknown windows show up too.
    activationRequests_.push_back(window);
    if (activationRefused_ || Find(window) == nullptr) {
        return FALSE;
    }
    foreground_ = window;
    return TRUE;
}

BOOL SimDesktop::EnumWindows(WNDENUMPROC callback, LPARAM parameter) {
    // Handles are copied under the lock and visited after it is released, so the callback can call
    // the desktop again. Windows added during the walk are not visited.
    std::vector<HWND> topLevel;
    {
        const std::lock_guard lock(mutex_);
        for (const Node& node : nodes_) {
            if (node.parent == nullptr) {
                topLevel.push_back(node.handle);
            }
        }
    }
    return Walk(topLevel, callback, parameter);
}

BOOL SimDesktop::EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM parameter) {
    std::vector<HWND> descendants;
    {
        const std::lock_guard lock(mutex_);
        // Top-level windows have a null parent, so without this test a null argument would collect
        // the whole tree.
        if (parent != nullptr) {
            CollectDescendants(parent, descendants);
        }
    }
    return Walk(descendants, callback, parameter);
}

int SimDesktop::GetWindowTextA(HWND window, char* buffer, int maxCount) {
    const std::lock_guard lock(mutex_);
    const Node* node = Find(window);
    // An unknown window reads as empty text, and a negative maxCount becomes 0 instead of a huge
    // unsigned size.
    return CopyTextToBuffer(node != nullptr ? node->window.title : std::string(), buffer,
                            maxCount > 0 ? static_cast<std::size_t>(maxCount) : 0);
}

int SimDesktop::GetClassNameA(HWND window, char* buffer, int maxCount) {
    const std::lock_guard lock(mutex_);
    const Node* node = Find(window);
    return CopyTextToBuffer(node != nullptr ? node->window.className : std::string(), buffer,
                            maxCount > 0 ? static_cast<std::size_t>(maxCount) : 0);
}

LRESULT SimDesktop::SendMessageTimeoutA(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT flags, UINT timeoutMs, DWORD_PTR* result) {
    const std::lock_guard lock(mutex_);
    const Node* node = Find(window);
    const bool answered = node != nullptr && !node->window.hung;
    // Logged whether or not the window answers. A hung window fails at once, without waiting out
    // timeoutMs, and leaves *result unwritten.
    textRequests_.push_back({window, flags, timeoutMs, answered});
    if (!answered) {
        return 0;
    }
    DWORD_PTR answer = 0;
    // For WM_GETTEXT, wParam is the buffer size and lParam its address. It copies the window's
    // text, not the title that GetWindowTextA gives. Other messages succeed with a result of 0.
    if (message == WM_GETTEXT) {
        answer = static_cast<DWORD_PTR>(
            CopyTextToBuffer(node->window.text, reinterpret_cast<char*>(lParam), wParam));
    }
    if (result != nullptr) {
        *result = answer;
    }
    return 1;
}

DWORD SimDesktop::CharLowerBuffA(char* text, DWORD length) {
    return static_cast<DWORD>(LowerCp1252Text(text, length));
}

std::uint64_t SimDesktop::Now() const {
    return clock_.NowMs();
}

void SimDesktop::ApplyDueSwitches() {
    if (pendingSwitches_.empty()) {
        return;
    }
    const std::uint64_t now = Now();
    auto due = pendingSwitches_.begin();
    // A switch due exactly now counts. With switches at 10, 20 and 30, a call at 20 applies the
    // first two and leaves the window of 20 in front.
    while (due != pendingSwitches_.end() && due->atMs <= now) {
        foreground_ = due->window;
        ++due;
    }
    pendingSwitches_.erase(pendingSwitches_.begin(), due);
}

// The pointer leads into nodes_, so use it only while mutex_ is held; AddWindow may move the
// nodes.
const SimDesktop::Node* SimDesktop::Find(HWND window) const {
    const auto found = std::find_if(nodes_.begin(), nodes_.end(),
                                    [window](const Node& node) { return node.handle == window; });
    return found != nodes_.end() ? &*found : nullptr;
}

SimDesktop::Node* SimDesktop::Find(HWND window) {
    // as_const selects the const overload; without it this would call itself forever.
    return const_cast<Node*>(std::as_const(*this).Find(window));
}

// Depth first, each window's own children in creation order, as the platform walks a tree.
void SimDesktop::CollectDescendants(HWND parent, std::vector<HWND>& out) const {
    // If A has children B and C, and B has D, the order is B, D, C, even when D was created last.
    for (const Node& node : nodes_) {
        if (node.parent == parent) {
            out.push_back(node.handle);
            CollectDescendants(node.handle, out);
        }
    }
}

// Takes mutex_ itself, so callers must have released it. The hook is copied once, so a replacement
// set during the walk applies from the next one.
BOOL SimDesktop::Walk(const std::vector<HWND>& windows, WNDENUMPROC callback, LPARAM parameter) {
    std::function<void()> hook;
    {
        const std::lock_guard lock(mutex_);
        hook = afterEachCallback_;
    }
    for (HWND window : windows) {
        const BOOL goOn = callback(window, parameter);
        // Runs before the stop test, so the hook also follows the callback that ends the walk.
        if (hook) {
            hook();
        }
        if (goOn == FALSE) {
            return FALSE;
        }
    }
    return TRUE;
}

}  // namespace lk
