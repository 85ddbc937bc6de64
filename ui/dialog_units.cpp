#include "dialog_units.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>

DialogBaseUnits BaseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Rounded average over both cases, the way dialog managers have always measured it.
    const int average = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
    return {qMax(1, average), qMax(1, metrics.height())};
}

int DialogUnitsToPixelsX(int x, DialogBaseUnits units) {
    return (x * units.cx + 2) / 4;
}

int DialogUnitsToPixelsY(int y, DialogBaseUnits units) {
    return (y * units.cy + 4) / 8;
}

QRect DialogUnitsToPixels(int x, int y, int cx, int cy, DialogBaseUnits units) {
    return QRect(DialogUnitsToPixelsX(x, units), DialogUnitsToPixelsY(y, units),
                 DialogUnitsToPixelsX(cx, units), DialogUnitsToPixelsY(cy, units));
}

QFont DialogFont() {
    QFont font = QApplication::font();
    font.setPointSize(8);
    return font;
}
