#pragma once

#include <QString>

class QWidget;

// The text a control shows: a button's or box's label, an entry's content, a combo box's edit
// field, a group box's title. Multi-line entries use CR LF line ends.
QString WidgetText(const QWidget* widget);
void SetWidgetText(QWidget* widget, const QString& text);
