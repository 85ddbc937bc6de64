#pragma once

#include "dialog_template.h"
#include "dialog_units.h"

class QWidget;

// Makes the widget for one control of a template, placed by its dialog units, with its initial
// state, tab stop and accessible name. Returns null for a tab strip, which the owning dialog
// supplies itself.
QWidget* BuildControl(const ControlSpec& spec, QWidget* parent, DialogBaseUnits units);

// The accessible name of a control: the one its template gives, else its text without '&'.
QString AccessibleNameOf(const ControlSpec& spec);
