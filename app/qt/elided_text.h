#pragma once
// A text cut to the width a line edit shows, measured in the edit's own font.

#include <QString>

class QLineEdit;

namespace lk {

// `text` unchanged when the edit shows it whole without scrolling; otherwise its start, as much
// as fits, with an ellipsis ("…") at the end.
QString ElidedToFit(const QLineEdit& edit, const QString& text);

}  // namespace lk
