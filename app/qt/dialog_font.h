#pragma once
// The font a dialog template asks for, and the base units that size the dialog from it.

#include <QFont>

#include "app/afx/dialog_units.h"
#include "platform/dialog_template.h"

namespace lk {

// The template's font (the toolkit's default font without DS_SETFONT). A font of n points is
// n / 72 inch high, measured at the screen's logical resolution and rounded to whole pixels, as the
// desktop the templates come from sizes it.
QFont DialogFontOf(const DialogTemplate& dialogTemplate);

// The base units of a dialog font: the average width of the 52 Latin letters, rounded half up to
// whole pixels, and the font's line height (ascent plus descent). Where the template's typeface is
// missing (Arial on most Linux desktops), the substitute's metrics count, so the window fits the
// font actually drawn.
DialogBaseUnits BaseUnitsOf(const QFont& font);

}  // namespace lk
