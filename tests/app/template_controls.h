#pragma once

#include "ui/dialog.h"

#include <QByteArray>
#include <QList>

class MainWindow;

// The three windows built from templates, as the main window holds them after its start.
QList<Dialog*> TemplateDialogs(MainWindow& window);
// The one of them built from the template with that id (102, 129 or 135).
Dialog* TemplateDialog(MainWindow& window, int templateId);
// The templates themselves, for building test rows before any window exists.
QList<const DialogTemplate*> Templates();

// The widget built for control `index` of the dialog's template: found by its id, or, for a
// control without one, as the same-numbered id-less control of its kind and text.
QWidget* WidgetOfControl(const Dialog& dialog, qsizetype index);

// The widget is of the kind the control asks for.
bool IsOfKind(const QWidget* widget, const ControlSpec& spec);

// A data row name such as "129 #3 1033 Write Single Block".
QByteArray ControlRowName(const DialogTemplate& dialogTemplate, qsizetype index);

// Test data with the columns "templateId" and "index": one row for every control of the three
// templates.
void AddControlRows();

// Clicks a control where a user would: the box of a check box or radio button, the middle of
// anything else.
void ClickControl(QWidget* widget);
