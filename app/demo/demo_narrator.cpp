/*
 * Tells the demonstration's progress from inside the Qt event loop. Each time the loop is about to
 * block, OnIdle looks for the bar window's display field if it has none, then prints the keys
 * recorded since the last pass. Changes of the field's text are printed through its textChanged
 * signal, and Quoted keeps each text on one line.
 */
#include "app/demo/demo_narrator.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QLineEdit>
#include <cstdio>
#include <vector>

#include "app/qt/ansi_text.h"
#include "app/resource.h"
#include "platform/sim/key_event_text.h"

namespace lk {

DemoNarrator::DemoNarrator(const RecordingKeyboard& keyboard, const UsLayout& layout,
                           std::ostream& out)
    : keyboard_(keyboard), layout_(layout), out_(out) {}

DemoNarrator::~DemoNarrator() {
    // The idle handler uses this object, so it must not be called once the object is gone.
    QObject::disconnect(idle_);
}

void DemoNarrator::Start() {
    // The thread's event dispatcher must exist by now; it comes with the Qt application object.
    idle_ = QObject::connect(QAbstractEventDispatcher::instance(),
                             &QAbstractEventDispatcher::aboutToBlock, [this] { OnIdle(); });
}

void DemoNarrator::OnIdle() {
    if (field_ == nullptr) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // The display field is found by its object name, the control id in decimal.
            field_ = window->findChild<QLineEdit*>(QString::number(IDC_DISPLAY));
            if (field_ != nullptr) {
                break;
            }
        }
        if (field_ != nullptr) {
            // Told by hand, because textChanged reports only later changes.
            ShowFieldText(field_->text());
            QObject::connect(field_, &QLineEdit::textChanged,
                             [this](const QString& text) { ShowFieldText(text); });
            // With the pointer cleared, the next idle pass searches again and can pick up a new
            // window's field.
            QObject::connect(field_, &QObject::destroyed, [this] { field_ = nullptr; });
        }
    }
    // Only what came since the last pass: copying the whole record on every pass would cost more
    // the longer the program runs.
    const std::vector<KeyEvent> fresh = keyboard_.EventsSince(eventsTold_, eventsTold_);
    if (!fresh.empty()) {
        out_ << "typed: " << Quoted(TypedText(fresh, layout_)) << " (" << fresh.size()
             << " key events)" << std::endl;
    }
}

void DemoNarrator::ShowFieldText(const QString& text) {
    out_ << "bar window: " << Quoted(QStringToAnsi(text)) << std::endl;
}

std::string Quoted(const std::string& text) {
    std::string result = "\"";
    for (const char ch : text) {
        // As a signed char a byte such as 0xE9 would be negative and pass for a control byte below
        // 0x20.
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '\r') {
            result += "\\r";
        } else if (ch == '\n') {
            result += "\\n";
        } else if (ch == '"' || ch == '\\') {
            result += '\\';
            result += ch;
        } else if (byte < 0x20 || byte == 0x7F) {
            // Four characters, such as \x07, and the terminating null.
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            result += escape;
        } else {
            result += ch;
        }
    }
    return result + "\"";
}

}  // namespace lk
