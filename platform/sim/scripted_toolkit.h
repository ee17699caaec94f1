#pragma once
// A toolkit without a screen for tests of the dialog layer: it records what the layer asks of the
// window and, once the dialog is created, plays a script of messages until the dialog ends.

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dialog_toolkit.h"

namespace lk {

class ScriptedToolkit final : public IDialogToolkit, public INativeDialog {
public:
    struct Position {
        int x, y, cx, cy;
        UINT flags;
    };

    using Step = std::function<void(IDialogEvents&)>;

    // Steps run in order after OnCreated, each only while the dialog has not ended.
    std::vector<Step> script;
    bool failToCreate = false;
    bool minimized = false;

    // What the layer did.
    bool focusFirstTabStop = false;
    bool destroyed = false;
    std::vector<std::string> log;
    // Each control's text as the layer set it: Windows-1252 or, through SetControlTextUtf8,
    // UTF-8. Nothing is elided: this toolkit has no font to measure with.
    std::map<int, std::string> texts;
    std::string toolTip;
    std::map<UINT_PTR, UINT> timers;
    std::vector<Position> positions;
    int erases = 0;
    int updates = 0;

    INT_PTR RunModalDialog(const DialogTemplate& dialogTemplate, IDialogEvents& events) override {
        if (failToCreate) {
            return -1;
        }
        for (const DialogControlTemplate& control : dialogTemplate.controls) {
            texts[control.id] = control.text;
        }
        focusFirstTabStop = events.OnCreated(*this);
        for (const Step& step : script) {
            if (ended_) {
                break;
            }
            step(events);
        }
        events.OnDestroyed();
        destroyed = true;
        return result_;
    }
    SIZE IconSize() const override { return {32, 32}; }

    void EndModal(INT_PTR result) override {
        log.push_back("end " + std::to_string(result));
        ended_ = true;
        result_ = result;
    }
    bool SetControlText(int id, const std::string& text) override {
        if (texts.count(id) == 0) {
            return false;
        }
        texts[id] = text;
        return true;
    }
    std::string GetControlText(int id) const override {
        const auto found = texts.find(id);
        return found == texts.end() ? std::string() : found->second;
    }
    bool SetControlTextUtf8(int id, const std::string& text) override {
        return SetControlText(id, text);
    }
    std::string GetControlTextUtf8(int id) const override { return GetControlText(id); }
    void SetToolTip(const std::string& text) override { toolTip = text; }
    bool SetWindowPos(int x, int y, int cx, int cy, UINT flags) override {
        positions.push_back({x, y, cx, cy, flags});
        return true;
    }
    bool StartTimer(UINT_PTR id, UINT milliseconds) override {
        log.push_back("start timer " + std::to_string(id));
        timers[id] = milliseconds;
        return true;
    }
    void Post(UINT message) override {
        const std::lock_guard lock(postedMutex_);
        posted_.push_back(message);
    }
    // A step that delivers what was posted so far, as the message loop would.
    static Step DeliverPosted(ScriptedToolkit& toolkit) {
        return [&toolkit](IDialogEvents& events) {
            std::vector<UINT> posted;
            {
                const std::lock_guard lock(toolkit.postedMutex_);
                posted.swap(toolkit.posted_);
            }
            for (const UINT message : posted) {
                events.OnMessage(message, 0, 0);
            }
        };
    }
    bool StopTimer(UINT_PTR id) override {
        log.push_back("stop timer " + std::to_string(id));
        return timers.erase(id) == 1;
    }
    void UpdateNow() override { ++updates; }
    bool IsMinimized() const override { return minimized; }
    RECT ClientRect() const override { return {0, 0, 150, 26}; }
    void EraseBackground() override { ++erases; }

    static Step Command(int id) {
        return [id](IDialogEvents& events) {
            events.OnMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), 0);
        };
    }
    static Step Message(UINT message, WPARAM wParam = 0) {
        return [=](IDialogEvents& events) { events.OnMessage(message, wParam, 0); };
    }

private:
    std::mutex postedMutex_;
    std::vector<UINT> posted_;
    bool ended_ = false;
    INT_PTR result_ = 0;
};

}  // namespace lk
