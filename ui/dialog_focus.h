#pragma once

#include <Qt>

class QWidget;

// The first control of a dialog that the Tab key stops at (visible, enabled, with a tab stop),
// in tab order; null when it has none.
QWidget* FirstTabStop(const QWidget* dialog);

// Gives a dialog the keyboard focus as a dialog takes it: it passes the focus on to its first
// tab stop, and keeps it only when it has none.
void SetDialogFocus(QWidget* dialog, Qt::FocusReason reason);
