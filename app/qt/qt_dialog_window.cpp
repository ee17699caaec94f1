#include "app/qt/qt_dialog_window.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTextDocument>
#include <QTimerEvent>

#include "app/qt/ansi_text.h"
#include "app/qt/dialog_font.h"
#include "app/qt/elided_text.h"

namespace lk {

namespace {

bool IsClass(const DialogControlTemplate& control, const char* className) {
    return QString::fromLatin1(control.className)
               .compare(QLatin1String(className), Qt::CaseInsensitive) == 0;
}

Qt::Alignment EditAlignment(DWORD style) {
    if ((style & ES_CENTER) != 0) {
        return Qt::AlignHCenter | Qt::AlignVCenter;
    }
    if ((style & ES_RIGHT) != 0) {
        return Qt::AlignRight | Qt::AlignVCenter;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

void SetPixelGeometry(QWidget& widget, const RECT& pixels) {
    widget.setGeometry(pixels.left, pixels.top, pixels.right - pixels.left,
                       pixels.bottom - pixels.top);
}

}  // namespace

QtDialogWindow::QtDialogWindow(const DialogTemplate& dialogTemplate, IDialogEvents& events)
    : template_(dialogTemplate), events_(events) {}

std::unique_ptr<QtDialogWindow> QtDialogWindow::Create(const DialogTemplate& dialogTemplate,
                                                       IDialogEvents& events) {
    std::unique_ptr<QtDialogWindow> window(new QtDialogWindow(dialogTemplate, events));
    // A popup without a caption has no title bar. It keeps a taskbar entry (an unowned top-level
    // window has one), and nothing keeps it above other windows.
    Qt::WindowFlags flags = Qt::Window;
    if ((dialogTemplate.style & WS_CAPTION) != WS_CAPTION) {
        flags |= Qt::FramelessWindowHint;
    }
    window->setWindowFlags(flags);
    // The window is seldom active (it leaves the focus where the program types), and Qt shows
    // tooltips only over the active window unless asked.
    window->setAttribute(Qt::WA_AlwaysShowToolTips);
    window->setWindowTitle(AnsiToQString(dialogTemplate.caption));

    const QFont font = DialogFontOf(dialogTemplate);
    window->setFont(font);
    const DialogBaseUnits base = BaseUnitsOf(font);
    if (!window->BuildControls(base)) {
        return nullptr;
    }
    SetPixelGeometry(*window, DialogUnitsToPixels(dialogTemplate.bounds, base));
    return window;
}

bool QtDialogWindow::BuildControls(DialogBaseUnits base) {
    for (const DialogControlTemplate& control : template_.controls) {
        QWidget* widget = nullptr;
        const QString text = AnsiToQString(control.text);
        if (IsClass(control, kEditClass)) {
            // A line edit scrolls horizontally as the text grows, as ES_AUTOHSCROLL asks.
            auto* edit = new QLineEdit(text, this);
            edit->setFrame((control.style & WS_BORDER) != 0);
            edit->setReadOnly((control.style & ES_READONLY) != 0);
            edit->setAlignment(EditAlignment(control.style));
            widget = edit;
        } else if (IsClass(control, kButtonClass)) {
            auto* button = new QPushButton(text, this);
            const int id = control.id;
            connect(button, &QPushButton::clicked, this, [this, id] { SendCommand(id); });
            if ((control.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
                defaultButtonId_ = id;
            }
            widget = button;
        } else {
            return false;
        }
        widget->setObjectName(QString::number(control.id));
        widget->setFocusPolicy((control.style & WS_TABSTOP) != 0 ? Qt::StrongFocus
                                                                 : Qt::ClickFocus);
        SetPixelGeometry(*widget, DialogUnitsToPixels(control.bounds, base));
        widget->setHidden((control.style & WS_VISIBLE) == 0);
        controls_[control.id] = widget;
    }
    return true;
}

INT_PTR QtDialogWindow::Run() {
    const bool focusFirstTabStop = events_.OnCreated(*this);
    if (!ended_) {
        // The window appears without taking the focus from the application that has it: that
        // application is where the program types. A click on the window activates it as usual.
        setAttribute(Qt::WA_ShowWithoutActivating);
        show();
        if (QWidget* first = focusFirstTabStop ? FirstTabStop() : nullptr) {
            first->setFocus(Qt::OtherFocusReason);
        }
        loop_.exec();
    }
    // The window's timers end with it.
    for (const auto& [id, qtId] : timers_) {
        killTimer(qtId);
    }
    timers_.clear();
    timerIds_.clear();
    hide();
    events_.OnDestroyed();
    return result_;
}

QWidget* QtDialogWindow::FirstTabStop() const {
    for (const DialogControlTemplate& control : template_.controls) {
        if ((control.style & (WS_TABSTOP | WS_VISIBLE)) == (WS_TABSTOP | WS_VISIBLE)) {
            return controls_.at(control.id);
        }
    }
    return nullptr;
}

void QtDialogWindow::EndModal(INT_PTR result) {
    result_ = result;
    ended_ = true;
    loop_.exit();
}

void QtDialogWindow::SendCommand(int id) {
    if (!ended_) {
        events_.OnMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), 0);
    }
}

bool QtDialogWindow::SetControlText(int id, const std::string& text) {
    const auto found = controls_.find(id);
    if (found == controls_.end()) {
        return false;
    }
    wholeTexts_.erase(id);
    if (auto* edit = qobject_cast<QLineEdit*>(found->second)) {
        edit->setText(AnsiToQString(text));
        // A new text is shown from its start.
        edit->setCursorPosition(0);
    } else if (auto* button = qobject_cast<QAbstractButton*>(found->second)) {
        button->setText(AnsiToQString(text));
    }
    return true;
}

bool QtDialogWindow::SetControlTextUtf8(int id, const std::string& text) {
    const auto found = controls_.find(id);
    if (found == controls_.end()) {
        return false;
    }
    const QString whole = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (auto* edit = qobject_cast<QLineEdit*>(found->second)) {
        wholeTexts_[id] = whole;
        edit->setText(ElidedToFit(*edit, whole));
        edit->setCursorPosition(0);
    } else if (auto* button = qobject_cast<QAbstractButton*>(found->second)) {
        wholeTexts_.erase(id);
        button->setText(whole);
    }
    return true;
}

std::string QtDialogWindow::GetControlTextUtf8(int id) const {
    if (const auto whole = wholeTexts_.find(id); whole != wholeTexts_.end()) {
        return whole->second.toStdString();
    }
    const auto found = controls_.find(id);
    if (found == controls_.end()) {
        return {};
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(found->second)) {
        return edit->text().toStdString();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(found->second)) {
        return button->text().toStdString();
    }
    return {};
}

void QtDialogWindow::SetToolTip(const std::string& text) {
    toolTipText_ = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    ShowToolTip();
}

void QtDialogWindow::SetDesktopNote(const std::string& note) {
    desktopNote_ = QString::fromUtf8(note.data(), static_cast<qsizetype>(note.size()));
    ShowToolTip();
}

void QtDialogWindow::ShowToolTip() {
    QString text = toolTipText_;
    if (!text.isEmpty() && !desktopNote_.isEmpty()) {
        text += QStringLiteral("\n\n");
    }
    text += desktopNote_;
    // The controls have none of their own, so the window's shows over them too. Written out as
    // rich text, so that a text read from a tag that looks like markup ("<b>", "<img ...>") shows
    // as it is written, and a long one wraps.
    setToolTip(text.isEmpty() ? QString() : Qt::convertFromPlainText(text));
}

std::string QtDialogWindow::GetControlText(int id) const {
    const auto found = controls_.find(id);
    if (found == controls_.end()) {
        return {};
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(found->second)) {
        return QStringToAnsi(edit->text());
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(found->second)) {
        return QStringToAnsi(button->text());
    }
    return {};
}

bool QtDialogWindow::SetWindowPos(int x, int y, int cx, int cy, UINT flags) {
    if ((flags & SWP_NOMOVE) == 0) {
        move(x, y);
    }
    if ((flags & SWP_NOSIZE) == 0) {
        resize(cx, cy);
    }
    if ((flags & SWP_NOZORDER) == 0) {
        raise();
    }
    return true;
}

bool QtDialogWindow::StartTimer(UINT_PTR id, UINT milliseconds) {
    StopTimer(id);
    // Qt delivers a timer from the event loop between events and never while its handler runs;
    // a handler that overran its period is followed by one event, and the period restarts from
    // then. A precise timer never fires early.
    const int qtId = startTimer(static_cast<int>(milliseconds), Qt::PreciseTimer);
    if (qtId == 0) {
        return false;
    }
    timers_[id] = qtId;
    timerIds_[qtId] = id;
    return true;
}

bool QtDialogWindow::StopTimer(UINT_PTR id) {
    const auto found = timers_.find(id);
    if (found == timers_.end()) {
        return false;
    }
    killTimer(found->second);
    timerIds_.erase(found->second);
    timers_.erase(found);
    return true;
}

void QtDialogWindow::UpdateNow() {
    // Paints what is waiting to be painted, now, and nothing else: a window whose pixels are
    // already right costs no paint, which matters to callers that ask for this inside a timed
    // exchange with the reader.
    QCoreApplication::sendPostedEvents(window(), QEvent::UpdateRequest);
}

bool QtDialogWindow::IsMinimized() const {
    return isMinimized();
}

RECT QtDialogWindow::ClientRect() const {
    return {0, 0, width(), height()};
}

void QtDialogWindow::EraseBackground() {
    if (painter_ != nullptr) {
        painter_->fillRect(rect(), palette().window());
    }
}

void QtDialogWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // A push button with the focus takes Enter; otherwise the default button does.
            if (const auto* button = qobject_cast<const QPushButton*>(focusWidget())) {
                SendCommand(button->objectName().toInt());
            } else {
                SendCommand(defaultButtonId_);
            }
            return;
        case Qt::Key_Escape:
            SendCommand(IDCANCEL);
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void QtDialogWindow::closeEvent(QCloseEvent* event) {
    // Closing is the dialog's cancel command; the dialog decides when the window goes.
    event->ignore();
    SendCommand(IDCANCEL);
}

void QtDialogWindow::Post(UINT message) {
    // A queued call runs in the event loop of the window's thread, and is dropped with the window.
    QMetaObject::invokeMethod(
        this,
        [this, message] {
            if (!ended_) {
                events_.OnMessage(message, 0, 0);
            }
        },
        Qt::QueuedConnection);
}

void QtDialogWindow::timerEvent(QTimerEvent* event) {
    const auto found = timerIds_.find(event->timerId());
    if (found != timerIds_.end() && !ended_) {
        events_.OnMessage(WM_TIMER, found->second, 0);
    }
}

void QtDialogWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter_ = &painter;
    events_.OnMessage(WM_PAINT, 0, 0);
    painter_ = nullptr;
}

}  // namespace lk
