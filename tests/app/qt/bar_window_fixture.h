#pragma once
// The bar window on the Qt toolkit (offscreen in tests) with the emulated reader, a recording
// keyboard and a virtual clock, so poll cycles run instantly while the window is real.

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <string>

#include "app/bar_window_display.h"
#include "app/larkspur_app.h"
#include "app/larkspur_dlg.h"
#include "app/qt/qt_dialog_toolkit.h"
#include "app/qt/qt_dialog_window.h"
#include "app/resource.h"
#include "platform/sim/key_event_text.h"
#include "platform/sim/sim_platform.h"

namespace lk {

// Forwards to a recording keyboard and lets a test act at each key event, inside the cycle.
class HookedKeyboard final : public IKeyboard {
public:
    explicit HookedKeyboard(RecordingKeyboard& inner) : inner_(inner) {}

    std::function<void(BYTE vk, DWORD flags)> onEvent;
    // What the keyboard says it cannot type (see IKeyboard::Untypable); null: it types anything.
    std::function<std::string(std::u32string_view)> untypable;

    void keybd_event(BYTE vk, BYTE scan, DWORD flags, DWORD_PTR extraInfo) override {
        inner_.keybd_event(vk, scan, flags, extraInfo);
        if (onEvent) {
            onEvent(vk, flags);
        }
    }
    SHORT GetKeyState(int vk) override { return inner_.GetKeyState(vk); }
    SHORT VkKeyScanA(char ch) override { return inner_.VkKeyScanA(ch); }
    UINT MapVirtualKeyA(UINT code, UINT mapType) override {
        return inner_.MapVirtualKeyA(code, mapType);
    }
    bool TypeCharacter(char32_t character) override {
        const bool typed = inner_.TypeCharacter(character);
        if (onEvent) {
            onEvent(0, 0);
        }
        return typed;
    }
    std::string Untypable(std::u32string_view characters) override {
        return untypable ? untypable(characters) : std::string();
    }

private:
    RecordingKeyboard& inner_;
};

class BarWindowFixture : public ::testing::Test {
protected:
    // Runs the bar window as InitInstance does, with `whileOpen` called once its message loop
    // runs. Returns DoModal's result.
    INT_PTR RunBarWindow(const std::function<void(CLarkspurDlg&)>& whileOpen) {
        CLarkspurDlg dlg;
        theApp.m_pMainWnd = &dlg;
        QTimer::singleShot(0, [&] { whileOpen(dlg); });
        return dlg.DoModal();
    }

    static QWidget* Window() {
        // A tooltip shown is a top-level widget too.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && dynamic_cast<QtDialogWindow*>(window) != nullptr) {
                return window;
            }
        }
        return nullptr;
    }
    template <class Widget>
    static Widget* Control(int id) {
        QWidget* window = Window();
        return window == nullptr ? nullptr : window->findChild<Widget*>(QString::number(id));
    }
    static QLineEdit* Field() { return Control<QLineEdit>(IDC_DISPLAY); }
    // The field's text, whole, as the bar window gave it; the field may show it elided.
    static std::string FieldText() {
        return dynamic_cast<QtDialogWindow&>(*Window()).GetControlTextUtf8(IDC_DISPLAY);
    }

    std::string Typed() const { return TypedText(recorder.Events(), layout); }
    int Opens() const {
        int opens = 0;
        for (const DriverCall& call : reader.Calls()) {
            opens += call.op == DriverOp::OpenByDescription && call.status == FT_OK ? 1 : 0;
        }
        return opens;
    }

    // Swaps the simulated keyboard for the hooked one around it.
    Platform WithHookedKeyboard() {
        Platform parts = sim.Parts();
        parts.keyboard = &keyboard;
        return parts;
    }

    QtDialogToolkit toolkit;
    lk::BarWindowDisplay display;
    SimPlatform sim = MakeSimPlatform({.statusDisplay = &display, .dialogToolkit = &toolkit});
    VirtualClock& clock = sim.clock;
    EmulatedReader& reader = sim.reader;
    ReaderFirmware& firmware = sim.firmware;
    const UsLayout layout{};
    RecordingKeyboard& recorder = sim.keyboard;
    HookedKeyboard keyboard{recorder};
    SimDesktop& desktop = sim.desktop;

    const ScopedPlatform platform{WithHookedKeyboard()};
};

}  // namespace lk
