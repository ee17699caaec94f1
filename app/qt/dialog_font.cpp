/*
 * Turns a dialog template's font into a toolkit font, and measures a font for the base units that
 * dialog coordinates scale by.
 */
#include "app/qt/dialog_font.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include "app/qt/ansi_text.h"

namespace lk {

QFont DialogFontOf(const DialogTemplate& dialogTemplate) {
    if ((dialogTemplate.style & DS_SETFONT) == 0) {
        return QGuiApplication::font();
    }
    const DialogFont& font = dialogTemplate.font;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int dpi = screen != nullptr ? static_cast<int>(screen->logicalDotsPerInchY()) : 96;
    QFont result(AnsiToQString(font.typeface));
    // A point is 1/72 inch: 9 points at 96 dpi give 12 pixels.
    result.setPixelSize(MulDiv(font.pointSize, dpi, 72));
    result.setWeight(static_cast<QFont::Weight>(font.weight));
    result.setItalic(font.italic);
    return result;
}

DialogBaseUnits BaseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Average letter width over 52 letters, rounded: an advance of 338 gives 13, then 7.
    return {(letters / 26 + 1) / 2, metrics.height()};
}

}  // namespace lk
