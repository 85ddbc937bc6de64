#include "data_exchange.h"

#include "dialog.h"
#include "drop_down_combo.h"
#include "widget_text.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>
#include <QRadioButton>

QWidget* DataExchange::PrepareControl(int id) {
    if (m_failed)
        return nullptr;
    m_lastControlId = id;
    return m_dialog.Control(id);
}

void DDX_Control(DataExchange& dx, int id, ControlHandle& control) {
    QWidget* widget = dx.PrepareControl(id);
    if (widget && !control.IsAttached())
        control.Attach(widget);
}

void DDX_Control(DataExchange& dx, int id, QWidget& control) {
    QWidget* widget = dx.PrepareControl(id);
    Q_ASSERT(!widget || widget == &control);
    Q_UNUSED(widget);
    Q_UNUSED(control);
}

void DDX_Text(DataExchange& dx, int id, QString& value) {
    QWidget* widget = dx.PrepareControl(id);
    if (!widget)
        return;
    if (dx.saveAndValidate())
        value = WidgetText(widget);
    else if (WidgetText(widget) != value)
        // An unchanged text is not set again: setting it would put an edit box back at its
        // top and its caret at the start.
        SetWidgetText(widget, value);
}

void DDX_Check(DataExchange& dx, int id, int& value) {
    auto* button = qobject_cast<QAbstractButton*>(dx.PrepareControl(id));
    if (!button)
        return;
    if (dx.saveAndValidate())
        value = button->isChecked() ? 1 : 0;
    else
        button->setChecked(value != 0);
}

void DDX_Radio(DataExchange& dx, int firstId, int& value) {
    if (!dx.PrepareControl(firstId))
        return;
    const std::vector<QRadioButton*> group = dx.dialog().RadioGroup(firstId);
    if (dx.saveAndValidate()) {
        value = -1;
        for (size_t i = 0; i < group.size(); ++i) {
            if (group[i]->isChecked()) {
                value = int(i);
                break;
            }
        }
        return;
    }
    for (size_t i = 0; i < group.size(); ++i) {
        QRadioButton* radio = group[i];
        QButtonGroup* buttons = radio->group();
        const bool exclusive = buttons && buttons->exclusive();
        // An exclusive group cannot be left with no button checked otherwise.
        if (buttons)
            buttons->setExclusive(false);
        radio->setChecked(int(i) == value);
        if (buttons)
            buttons->setExclusive(exclusive);
    }
}

void DDX_CBString(DataExchange& dx, int id, QString& value) {
    auto* combo = qobject_cast<DropDownCombo*>(dx.PrepareControl(id));
    if (!combo)
        return;
    if (dx.saveAndValidate())
        value = combo->EditText();
    else
        combo->SetEditText(value);
}

void DDV_MaxChars(DataExchange& dx, const QString& value, int maxChars) {
    if (dx.failed())
        return;
    QWidget* widget = dx.dialog().Control(dx.lastControlId());
    if (!dx.saveAndValidate()) {
        if (auto* combo = qobject_cast<DropDownCombo*>(widget))
            SetTypingLimit(combo->lineEdit(), maxChars);
        else if (auto* edit = qobject_cast<QLineEdit*>(widget))
            SetTypingLimit(edit, maxChars);
        return;
    }
    if (value.size() <= maxChars)
        return;
    dx.dialog().MessageBox(
        QStringLiteral("Please enter no more than %1 characters.").arg(maxChars));
    if (widget)
        widget->setFocus(Qt::OtherFocusReason);
    dx.Fail();
}
