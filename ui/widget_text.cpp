/*
 * Reads and writes the text a widget shows by testing its type against a fixed list of control
 * classes, in order, and falling back to the window title. Both functions test the same classes in
 * the same order, so text read from a widget is written back to the same property.
 */
#include "widget_text.h"

#include "drop_down_combo.h"
#include "text_limit.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

// The first class the widget casts to decides which property is read, so a widget matching several
// casts uses the earliest one listed.
QString WidgetText(const QWidget* widget) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    if (const auto* multi = qobject_cast<const MultiLineEdit*>(widget))
        return multi->Text();
    if (const auto* combo = qobject_cast<const DropDownCombo*>(widget))
        return combo->EditText();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->title();
    // This also covers a null widget: every cast above fails on null, and an empty string is
    // returned.
    return widget ? widget->windowTitle() : QString();
}

void SetWidgetText(QWidget* widget, const QString& text) {
    // A null widget fails every cast and the final check, so nothing is set.
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->setText(text);
    else if (auto* multi = qobject_cast<MultiLineEdit*>(widget))
        multi->SetText(text);
    else if (auto* combo = qobject_cast<DropDownCombo*>(widget))
        combo->SetEditText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        group->setTitle(text);
    else if (widget)
        widget->setWindowTitle(text);
}
