#pragma once
// A dialog template built as a Qt top-level widget: the window of one modal run. Each control is a
// child widget whose objectName is its id in decimal.

#include <QEventLoop>
#include <QWidget>
#include <map>
#include <memory>

#include "app/afx/dialog_units.h"
#include "platform/dialog_toolkit.h"

class QPainter;

namespace lk {

class QtDialogWindow final : public QWidget, public INativeDialog {
public:
    // Null when the template names a control class the toolkit cannot build.
    static std::unique_ptr<QtDialogWindow> Create(const DialogTemplate& dialogTemplate,
                                                  IDialogEvents& events);

    // Runs the dialog: init, show, message loop until EndModal. Returns EndModal's result.
    INT_PTR Run();
    // Shown in the tooltip under the text SetToolTip gives; empty: nothing.
    void SetDesktopNote(const std::string& note);

    void EndModal(INT_PTR result) override;
    bool SetControlText(int id, const std::string& text) override;
    std::string GetControlText(int id) const override;
    bool SetControlTextUtf8(int id, const std::string& text) override;
    std::string GetControlTextUtf8(int id) const override;
    void SetToolTip(const std::string& text) override;
    bool SetWindowPos(int x, int y, int cx, int cy, UINT flags) override;
    bool StartTimer(UINT_PTR id, UINT milliseconds) override;
    bool StopTimer(UINT_PTR id) override;
    void Post(UINT message) override;
    void UpdateNow() override;
    bool IsMinimized() const override;
    RECT ClientRect() const override;
    void EraseBackground() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QtDialogWindow(const DialogTemplate& dialogTemplate, IDialogEvents& events);
    bool BuildControls(DialogBaseUnits base);
    void SendCommand(int id);
    QWidget* FirstTabStop() const;
    void ShowToolTip();

    const DialogTemplate& template_;
    IDialogEvents& events_;
    std::map<int, QWidget*> controls_;
    // The texts given to SetControlTextUtf8, whole, while their controls show them elided.
    std::map<int, QString> wholeTexts_;
    QString toolTipText_;
    QString desktopNote_;
    int defaultButtonId_ = IDOK;
    // Layer timer id to Qt timer id, and back.
    std::map<UINT_PTR, int> timers_;
    std::map<int, UINT_PTR> timerIds_;
    QEventLoop loop_;
    bool ended_ = false;
    INT_PTR result_ = 0;
    QPainter* painter_ = nullptr;
};

}  // namespace lk
