// Dialog units to pixels, the way the Windows dialog manager converts them: a
// horizontal unit is the template font's average character width / 4, a
// vertical unit its height / 8.
//
// The modules' templates ask for 8-point "MS Sans Serif", which Debian does
// not have. DejaVu Sans Condensed at 11 px stands in for it: its base units
// come out at 6 x 13 px at 96 DPI, those of MS Sans Serif 8 on Windows.
#pragma once

#include <QFont>
#include <QRect>

#include "host/res/res.h"

namespace amb::studio {

inline constexpr const char* kDialogFontFamily = "DejaVu Sans Condensed";
inline constexpr int kDialogFontPixels = 11;

struct BaseUnits {
    int x = 6;   // average character width, pixels
    int y = 13;  // character height, pixels
};

// The substitute font of a template (its own family when the system has it).
QFont dialogFont(const host::res::DialogTemplate* tpl);
// As GetDialogBaseUnits for a font: (width of a-z A-Z / 26 + 1) / 2 and the height.
BaseUnits baseUnits(const QFont& font);
// MapDialogRect: each edge multiplied by its base unit and divided by 4 or 8, rounded.
QRect toPixels(const BaseUnits& units, int x, int y, int cx, int cy);

}  // namespace amb::studio
