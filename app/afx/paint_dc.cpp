/*
 * Judges an icon draw by the handle alone; null fails.
 */
#include "app/afx/paint_dc.h"

lk::BOOL CPaintDC::DrawIcon(int, int, lk::HICON icon) {
    return icon == nullptr ? FALSE : TRUE;
}
