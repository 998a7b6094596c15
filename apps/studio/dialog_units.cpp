/*
 * Turns a dialog template's rectangles into pixel rectangles. The font from dialogFont is measured
 * by baseUnits, and toPixels scales by the result. The measured font must also be the one the
 * widgets draw with, or texts may stop fitting their rectangles.
 */
#include "apps/studio/dialog_units.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QString>

namespace amb::studio {

namespace {
// MulDiv: a * b / c rounded half away from zero.
int mulDiv(int a, int b, int c) {
    long long p = static_cast<long long>(a) * b;
    return static_cast<int>(p >= 0 ? (p + c / 2) / c : (p - c / 2) / c);
}
}  // namespace

QFont dialogFont(const host::res::DialogTemplate* tpl) {
    QString family = tpl ? QString::fromStdString(tpl->font) : QString();
    if (!family.isEmpty() && QFontDatabase::hasFamily(family) && family != "MS Sans Serif") {
        QFont f(family);
        f.setPointSize(tpl->pointSize ? tpl->pointSize : 8);
        return f;
    }
    QFont f(kDialogFontFamily);
    f.setPixelSize(kDialogFontPixels);
    return f;
}

BaseUnits baseUnits(const QFont& font) {
    QFontMetrics m(font);
    int w = m.horizontalAdvance(QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    return BaseUnits{(w / 26 + 1) / 2, m.height()};
}

QRect toPixels(const BaseUnits& u, int x, int y, int cx, int cy) {
    // The size comes from the rounded edges, so neighbouring items meet without a gap. With u.x =
    // 6, x = 1 and cx = 1 give left 2, right 3, width 1.
    int left = mulDiv(x, u.x, 4), top = mulDiv(y, u.y, 8);
    int right = mulDiv(x + cx, u.x, 4), bottom = mulDiv(y + cy, u.y, 8);
    return QRect(left, top, right - left, bottom - top);
}

}  // namespace amb::studio
