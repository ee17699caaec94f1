// The bar window on Qt: geometry, field, keys and buttons.

#include <QFontMetrics>
#include <QTest>
#include <QToolTip>

#include "app/afx/dialog_units.h"
#include "app/larkspur_resources.h"
#include "tests/app/qt/bar_window_fixture.h"

namespace lk {
namespace {

using BarWindow = BarWindowFixture;

// Runs the bar window on the real Qt toolkit and checks its geometry, its field and its answers to
// keys, clicks and close requests. RunBarWindow calls the test's lambda once the message loop
// runs, and the lambda has to bring about the end of the dialog, since DoModal blocks until then.
// Expected rectangles are computed from dialog units by this helper, which turns the converted
// edges into the width and height that QRect takes.
QRect PixelRect(const DialogUnitRect& bounds, DialogBaseUnits base) {
    const RECT r = DialogUnitsToPixels(bounds, base);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

TEST_F(BarWindow, StartsAtOneOneInItsTemplateSizeShowingNoDataInTheFocusedField) {
    RunBarWindow([&](CLarkspurDlg& dlg) {
        QWidget* window = Window();
        ASSERT_NE(window, nullptr);
        // Arial at 10 points: 13 pixels high at 96 dpi, or its metric-compatible substitute.
        EXPECT_EQ(window->font().pixelSize(), MulDiv(10, window->logicalDpiY(), 72));
        const QFontMetrics metrics(window->font());
        // The base width is the average letter width, rounded: 52 letters that measure 338 pixels
        // give 338 / 26 = 13, then (13 + 1) / 2 = 7.
        const DialogBaseUnits base{(metrics.horizontalAdvance(QStringLiteral(
                                        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                                        26 +
                                    1) /
                                       2,
                                   metrics.height()};
        EXPECT_EQ(window->geometry(),
                  QRect(QPoint(1, 1), PixelRect(kLarkspurDialogTemplate.bounds, base).size()));

        EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // A tool window would have no taskbar entry.
        EXPECT_EQ(window->windowType(), Qt::Window);

        QLineEdit* field = Field();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text(), QStringLiteral("--- NO DATA ---"));
        EXPECT_TRUE(field->isReadOnly());
        EXPECT_FALSE(field->hasFrame());
        // The mask removes the vertical alignment bits, which this check leaves open.
        EXPECT_EQ(field->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        EXPECT_EQ(field->geometry(), PixelRect({0, 0, 85, 15}, base));
        // focusWidget gives the window's own focus child even while the window is not the active
        // one.
        EXPECT_EQ(window->focusWidget(), field);

        auto* hidden = Control<QPushButton>(IDC_DEFAULT_BUTTON);
        auto* close = Control<QPushButton>(IDC_CLOSE_BUTTON);
        ASSERT_NE(hidden, nullptr);
        ASSERT_NE(close, nullptr);
        EXPECT_TRUE(hidden->isHidden());
        EXPECT_TRUE(close->isVisible());
        EXPECT_EQ(close->text(), QStringLiteral("X"));
        // The field ends at 85 units and the button starts at 86, which leaves a gap of one unit.
        EXPECT_EQ(close->geometry(), PixelRect({86, 0, 13, 14}, base));
        dlg.EndDialog(IDCANCEL);
    });
}

TEST_F(BarWindow, EnterInTheFieldNeitherClosesTheWindowNorChangesAnything) {
    // No count of opens can be -1, so the last check fails if the lambda never ran.
    int cyclesBefore = -1;
    const INT_PTR result = RunBarWindow([&](CLarkspurDlg&) {
        cyclesBefore = Opens();
        // Qt has separate codes for the main Enter key (Key_Return) and the keypad's (Key_Enter).
        QTest::keyClick(Field(), Qt::Key_Return);
        QTest::keyClick(Field(), Qt::Key_Enter);
        QTest::keyClick(Field(), Qt::Key_A);
        EXPECT_NE(Window(), nullptr);
        EXPECT_EQ(FieldText(), "--- NO DATA ---");
        // Still open: Escape is still handled.
        QTest::keyClick(Field(), Qt::Key_Escape);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(Opens(), cyclesBefore);
}

TEST_F(BarWindow, EscapeEndsTheProgram) {
    firmware.SetAttached(false);
    EXPECT_EQ(RunBarWindow([&](CLarkspurDlg&) { QTest::keyClick(Field(), Qt::Key_Escape); }),
              IDCANCEL);
    EXPECT_EQ(Window(), nullptr);
}

TEST_F(BarWindow, TheDesktopNoteShowsWhereThePointerRestsOnTheBar) {
    firmware.SetAttached(false);
    const std::string note = "only X11 applications receive the IDs";
    toolkit.SetDesktopNote(note);
    QString shown;
    RunBarWindow([&](CLarkspurDlg& dlg) {
        QHelpEvent rest(QEvent::ToolTip, QPoint(2, 2), Field()->mapToGlobal(QPoint(2, 2)));
        // sendEvent delivers before it returns, so the tooltip can be read on the next line
        // without a hover delay.
        QApplication::sendEvent(Field(), &rest);
        shown = QToolTip::text();
        dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(shown.toStdString(), note);
}

TEST_F(BarWindow, AClickOnXEndsTheProgramWithOk) {
    EXPECT_EQ(RunBarWindow([&](CLarkspurDlg&) {
                  QTest::mouseClick(Control<QPushButton>(IDC_CLOSE_BUTTON), Qt::LeftButton);
              }),
              IDOK);
    EXPECT_EQ(Window(), nullptr);
}

TEST_F(BarWindow, ARequestToCloseTheWindowIsTheCancelCommand) {
    // Qt's own close request has to arrive as IDCANCEL, the same result as Escape.
    EXPECT_EQ(RunBarWindow([&](CLarkspurDlg&) { Window()->close(); }), IDCANCEL);
}

TEST_F(BarWindow, EnterOnTheFocusedXButtonClicksIt) {
    EXPECT_EQ(RunBarWindow([&](CLarkspurDlg&) {
                  auto* close = Control<QPushButton>(IDC_CLOSE_BUTTON);
                  // With focus on the X, Return goes to that button and yields IDOK; in the field
                  // the same key changes nothing.
                  close->setFocus();
                  QTest::keyClick(close, Qt::Key_Return);
              }),
              IDOK);
}

TEST_F(BarWindow, InitInstanceRunsTheWindowAndReturnsFalseWhenItCloses) {
    // Queued beforehand because InitInstance blocks until the window closes; the zero timer fires
    // inside its message loop.
    QTimer::singleShot(0, [] { QTest::keyClick(Field(), Qt::Key_Escape); });
    EXPECT_FALSE(theApp.InitInstance());
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
}

TEST_F(BarWindow, AnUnknownControlClassMeansNoDialog) {
    static constexpr DialogControlTemplate kControls[] = {
        {1, "listbox", "", {0, 0, 10, 10}, WS_CHILD | WS_VISIBLE, 0}};
    DialogTemplate broken;
    broken.bounds = {0, 0, 10, 10};
    broken.controls = kControls;
    CDialog dialog(broken);
    // The result -1 differs from both IDOK and IDCANCEL. No lambda is needed to end this dialog,
    // as it never opens.
    EXPECT_EQ(dialog.DoModal(), -1);
}

}  // namespace
}  // namespace lk
