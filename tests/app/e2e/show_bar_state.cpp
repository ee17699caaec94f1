// Shows the bar window in one state of the reader, on the emulated module, and prints every text
// it shows ("bar window: <text>", in UTF-8, CR and LF as \r and \n), so that an end-to-end test
// can take a picture of the bar window in that state and compare the real program's bar window
// with it. "text" shows TEXT (UTF-8) as the bar's text, with the poll cycle stopped: what the
// bar shows of a tag's NDEF record.
// Usage: show_bar_state none | empty | tag <ID in hex> | text <TEXT>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QLineEdit>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/afx/win_app.h"
#include "app/bar_window_display.h"
#include "app/larkspur_dlg.h"
#include "app/qt/qt_dialog_toolkit.h"
#include "app/resource.h"
#include "platform/platform.h"
#include "platform/sim/sim_platform.h"
#include "platform/std/steady_clock.h"

namespace {

void PrintFieldText(const QString& text) {
    std::string shown;
    for (const char c : text.toStdString()) {
        shown += c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string(1, c);
    }
    std::cout << "bar window: " << shown << std::endl;
}

// Prints the field's text whenever it changes, from the moment the bar window exists; with a
// text given, stops the poll cycle and shows that text first.
void WatchTheField(const std::string& shownText) {
    auto* dispatcher = QAbstractEventDispatcher::instance();
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(
        dispatcher, &QAbstractEventDispatcher::aboutToBlock, [connection, shownText] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* field = window->findChild<QLineEdit*>(QString::number(IDC_DISPLAY))) {
                    QObject::disconnect(*connection);
                    if (auto* bar = dynamic_cast<CLarkspurDlg*>(AfxGetMainWnd());
                        bar != nullptr && !shownText.empty()) {
                        bar->KillTimer(CLarkspurDlg::kPollTimerId);
                        bar->ShowText(shownText);
                    }
                    PrintFieldText(field->text());
                    QObject::connect(field, &QLineEdit::textChanged, PrintFieldText);
                    return;
                }
            }
        });
}

}  // namespace

int main(int argc, char** argv) {
    const std::string state = argc >= 2 ? argv[1] : "";
    std::vector<lk::BYTE> id;
    if (state == "tag" && argc == 3) {
        const std::string hex = argv[2];
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
            id.push_back(static_cast<lk::BYTE>(std::stoul(hex.substr(i, 2), nullptr, 16)));
        }
    } else if (state != "none" && state != "empty" && !(state == "text" && argc == 3)) {
        std::fprintf(stderr, "usage: %s none | empty | tag <ID in hex> | text <TEXT>\n", argv[0]);
        return 2;
    }

    lk::SteadyClock clock;
    lk::QtDialogToolkit toolkit;
    lk::BarWindowDisplay barWindow;
    lk::SimPlatform sim = lk::MakeSimPlatform(
        {.clock = &clock, .statusDisplay = &barWindow, .dialogToolkit = &toolkit});
    const lk::ScopedPlatform platform(sim.Parts());

    sim.firmware.SetAttached(state != "none");
    if (!id.empty()) {
        sim.firmware.SetTags({{lk::ReaderFirmware::kIso15693, id}});
    }
    WatchTheField(state == "text" ? argv[2] : "");
    return AfxWinMain();
}
