#include "app/qt/elided_text.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace lk {

namespace {

// QLineEdit keeps this many pixels free inside its contents rectangle on either side of the
// text, and scrolls a text that leaves no pixel free beside the cursor.
constexpr int kEditHorizontalMargin = 2;

// The width a line edit draws a text in without scrolling it, as it lays out its own text.
int TextWidthOf(const QLineEdit& edit) {
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect = edit.contentsRect();
    option.lineWidth = edit.hasFrame()
                           ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit)
                           : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (edit.isReadOnly()) {
        option.state |= QStyle::State_ReadOnly;
    }
    option.features = QStyleOptionFrame::None;
    const QRect contents =
        edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
    const QMargins margins = edit.textMargins();
    const int cursorWidth = edit.style()->pixelMetric(QStyle::PM_TextCursorWidth, &option, &edit);
    return contents.width() - margins.left() - margins.right() - 2 * kEditHorizontalMargin - 1 -
           cursorWidth;
}

}  // namespace

QString ElidedToFit(const QLineEdit& edit, const QString& text) {
    const int width = TextWidthOf(edit);
    const QFontMetrics metrics = edit.fontMetrics();
    if (metrics.horizontalAdvance(text) <= width) {
        return text;
    }
    return metrics.elidedText(text, Qt::ElideRight, width);
}

}  // namespace lk
