// The bar window on Qt: geometry, field, keys and buttons.

#include <QFontMetrics>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <thread>

#include "app/afx/dialog_units.h"
#include "app/larkspur_resources.h"
#include "tests/app/qt/bar_window_fixture.h"

namespace lk {
namespace {

class BarWindow : public BarWindowFixture {
protected:
    // What the tooltip shows where the pointer rests on the field, as plain text.
    static QString ToolTipOverTheField() {
        // The event is sent straight to the field, so its handler has run before the tooltip's
        // text is read, and no real pointer has to rest there.
        QHelpEvent rest(QEvent::ToolTip, QPoint(2, 2), Field()->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(Field(), &rest);
        // Parsing the tooltip as HTML turns escaped markup back into the characters on the tag,
        // whereas raw markup would vanish from the result. Paragraphs come out parted by one
        // newline.
        return QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText();
    }
};

QRect PixelRect(const DialogUnitRect& bounds, DialogBaseUnits base) {
    const RECT r = DialogUnitsToPixels(bounds, base);
    // RECT holds the edges while QRect takes a width and a height, so left 2 and right 10 give a
    // width of 8.
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

TEST_F(BarWindow, StartsAtOneOneInItsTemplateSizeShowingNoDataInTheFocusedField) {
    RunBarWindow([&](CLarkspurDlg& dlg) {
        QWidget* window = Window();
        ASSERT_NE(window, nullptr);
        // Arial at 10 points: 13 pixels high at 96 dpi, or its metric-compatible substitute.
        EXPECT_EQ(window->font().pixelSize(), MulDiv(10, window->logicalDpiY(), 72));
        // The expected sizes are worked out from the font the window really got, so they hold for
        // a substitute font too.
        const QFontMetrics metrics(window->font());
        // The average letter width, rounded: the width of the 52 letters over 26 is twice the
        // average, and adding 1 before halving rounds it. At 311 pixels, 311 / 26 = 11 and (11 +
        // 1) / 2 = 6.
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
        EXPECT_EQ(field->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        EXPECT_EQ(field->geometry(), PixelRect({0, 0, 85, 15}, base));
        EXPECT_EQ(window->focusWidget(), field);

        auto* hidden = Control<QPushButton>(IDC_DEFAULT_BUTTON);
        auto* close = Control<QPushButton>(IDC_CLOSE_BUTTON);
        ASSERT_NE(hidden, nullptr);
        ASSERT_NE(close, nullptr);
        EXPECT_TRUE(hidden->isHidden());
        EXPECT_TRUE(close->isVisible());
        EXPECT_EQ(close->text(), QStringLiteral("X"));
        EXPECT_EQ(close->geometry(), PixelRect({86, 0, 13, 14}, base));
        dlg.EndDialog(IDCANCEL);
    });
}

TEST_F(BarWindow, EnterInTheFieldNeitherClosesTheWindowNorChangesAnything) {
    // No count of opens can be -1, so the last check fails if the callback did not run.
    int cyclesBefore = -1;
    const INT_PTR result = RunBarWindow([&](CLarkspurDlg&) {
        cyclesBefore = Opens();
        QTest::keyClick(Field(), Qt::Key_Return);
        QTest::keyClick(Field(), Qt::Key_Enter);
        QTest::keyClick(Field(), Qt::Key_A);
        EXPECT_NE(Window(), nullptr);
        EXPECT_EQ(FieldText(), "--- NO DATA ---");
        // Still open: Escape is still handled.
        QTest::keyClick(Field(), Qt::Key_Escape);
    });
    EXPECT_EQ(result, IDCANCEL);
    // Opens() counts successful opens of the reader, so an equal count shows that none of the keys
    // led to another one.
    EXPECT_EQ(Opens(), cyclesBefore);
}

TEST_F(BarWindow, EscapeEndsTheProgram) {
    firmware.SetAttached(false);
    EXPECT_EQ(RunBarWindow([&](CLarkspurDlg&) { QTest::keyClick(Field(), Qt::Key_Escape); }),
              IDCANCEL);
    EXPECT_EQ(Window(), nullptr);
}

TEST_F(BarWindow, TheFieldShowsWhatFitsAsItIsAndCutsALongerTextAtItsEnd) {
    firmware.SetAttached(false);
    struct Case {
        const char* text;
        bool elided;
    };
    const Case cases[] = {
        {"E00401508A3C217F\r\n", false},
        {"No TQ9 Detected", false},
        {"Grüße — 東京 #42", false},
        {"Not typed: the active layout \"Russian\" has no key for \"E\"", true},
        {"東京 東京 東京 東京 東京 東京 東京 東京 東京 東京 東京 東京 東京 東京", true},
    };
    RunBarWindow([&](CLarkspurDlg& dlg) {
        const QFontMetrics metrics(Field()->font());
        // The cases run in one callback without going back to the message loop, so no timer tick
        // can put another text into the field between ShowText and the checks.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            dlg.ShowText(c.text);
            const QString whole = QString::fromUtf8(c.text);
            const QString shown = Field()->text();
            EXPECT_EQ(FieldText(), c.text);
            if (!c.elided) {
                EXPECT_EQ(shown, whole);
                continue;
            }
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            // chopped(1) takes off the ellipsis, which is one QChar; what is left must be the
            // start of the text, unchanged.
            EXPECT_TRUE(whole.startsWith(shown.chopped(1))) << shown.toStdString();
            // At least five units of the text must stand before the ellipsis, so a field cut down
            // to the ellipsis alone fails.
            EXPECT_GT(shown.size(), 5);
            // Cut to fit the field, in the field's font.
            EXPECT_LT(metrics.horizontalAdvance(shown), Field()->width());
        }
        dlg.EndDialog(IDOK);
    });
}

TEST_F(BarWindow, TheTooltipShowsTheWholeTextThenTheLatestNoticeThenTheDesktopNote) {
    firmware.SetAttached(false);
    const std::string note = "only X11 applications receive the IDs";
    toolkit.SetDesktopNote(note);
    // Markup on a tag shows as it is written.
    const std::string text = "Grüße — 東京 #42 <b>not bold</b> <img src=\"x.png\"> and more";
    QString before;
    QString shown;
    RunBarWindow([&](CLarkspurDlg& dlg) {
        dlg.ShowText(text);
        before = ToolTipOverTheField();
        // Notices come from another thread. The window's thread waits in join(), so ShowNotice
        // must return without needing the message loop, or the test would hang. Joining the first
        // thread before starting the second settles which notice is the latest.
        std::thread([&] { display.ShowNotice("the first notice"); }).join();
        std::thread([&] { display.ShowNotice("the keyboard route was lost"); }).join();
        // qWaitFor runs the message loop between tries, which lets a notice from the other thread
        // arrive; each try asks for the tooltip anew.
        EXPECT_TRUE(QTest::qWaitFor(
            [] { return ToolTipOverTheField().contains(QStringLiteral("route was lost")); },
            10000));
        shown = ToolTipOverTheField();
        dlg.EndDialog(IDOK);
    });
    // Each a paragraph of its own: the blank line between them.
    EXPECT_EQ(before.toStdString(), text + "\n" + note);
    EXPECT_EQ(shown.toStdString(), text + "\nthe keyboard route was lost\n" + note);
}

TEST_F(BarWindow, AClickOnXEndsTheProgramWithOk) {
    EXPECT_EQ(RunBarWindow([&](CLarkspurDlg&) {
                  QTest::mouseClick(Control<QPushButton>(IDC_CLOSE_BUTTON), Qt::LeftButton);
              }),
              IDOK);
    EXPECT_EQ(Window(), nullptr);
}

TEST_F(BarWindow, ARequestToCloseTheWindowIsTheCancelCommand) {
    EXPECT_EQ(RunBarWindow([&](CLarkspurDlg&) { Window()->close(); }), IDCANCEL);
}

TEST_F(BarWindow, EnterOnTheFocusedXButtonClicksIt) {
    EXPECT_EQ(RunBarWindow([&](CLarkspurDlg&) {
                  auto* close = Control<QPushButton>(IDC_CLOSE_BUTTON);
                  // The focus decides what Enter does: in the field it does nothing, on this
                  // button it counts as a click.
                  close->setFocus();
                  QTest::keyClick(close, Qt::Key_Return);
              }),
              IDOK);
}

TEST_F(BarWindow, InitInstanceRunsTheWindowAndReturnsFalseWhenItCloses) {
    // The timer is queued before the window exists and fires once a message loop runs, which here
    // is the one inside InitInstance, so Escape finds the field.
    QTimer::singleShot(0, [] { QTest::keyClick(Field(), Qt::Key_Escape); });
    // False tells the framework not to start a main message loop, since the dialog's own loop was
    // the whole run.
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
    // -1 is the result for a dialog that could not be created, distinct from IDOK and IDCANCEL;
    // one unknown control class fails the whole dialog.
    EXPECT_EQ(dialog.DoModal(), -1);
}

}  // namespace
}  // namespace lk
