#pragma once

#include <QRect>

class QFont;

// The average character width and the height of a dialog's font, in pixels.
struct DialogBaseUnits {
    int cx = 6;
    int cy = 13;
};

DialogBaseUnits BaseUnitsOf(const QFont& font);

// Horizontal units are a quarter of the average character width, vertical ones an eighth of
// the character height, so layouts keep their proportions with any font.
int DialogUnitsToPixelsX(int x, DialogBaseUnits units);
int DialogUnitsToPixelsY(int y, DialogBaseUnits units);
QRect DialogUnitsToPixels(int x, int y, int cx, int cy, DialogBaseUnits units);

// The font dialogs are laid out with.
QFont DialogFont();
