#include "control_handles.h"

#include "widget_text.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QWidget>

void ControlHandle::EnableWindow(bool enable) {
    m_widget->setEnabled(enable);
}

bool ControlHandle::IsWindowEnabled() const {
    return m_widget->isEnabled();
}

void ControlHandle::ShowWindow(int command) {
    m_widget->setVisible(command != SW_HIDE);
}

bool ControlHandle::IsWindowVisible() const {
    return m_widget->isVisible();
}

void ControlHandle::SetWindowText(const QString& text) {
    SetWidgetText(m_widget, text);
}

QString ControlHandle::GetWindowText() const {
    return WidgetText(m_widget);
}

void ControlHandle::SetFocus() {
    m_widget->setFocus(Qt::OtherFocusReason);
}

bool ButtonControl::IsChecked() const {
    const auto* button = qobject_cast<const QAbstractButton*>(m_widget);
    return button && button->isChecked();
}

void EditControl::LimitText(int limit) {
    if (auto* edit = qobject_cast<QLineEdit*>(m_widget))
        SetTypingLimit(edit, limit);
    else if (MultiLineEdit* multi = MultiLine())
        multi->SetTypingLimit(limit);
}

int EditControl::TypingLimit() const {
    if (const auto* edit = qobject_cast<const QLineEdit*>(m_widget))
        return ::TypingLimit(edit);
    if (const MultiLineEdit* multi = MultiLine())
        return multi->TypingLimit();
    return 0;
}

int EditControl::GetLineCount() const {
    const MultiLineEdit* multi = MultiLine();
    return multi ? multi->LineCount() : 1;
}

void EditControl::LineScroll(int lines) {
    if (MultiLineEdit* multi = MultiLine())
        multi->ScrollLines(lines);
}

MultiLineEdit* EditControl::MultiLine() const {
    return qobject_cast<MultiLineEdit*>(m_widget);
}

DropDownCombo* ComboBoxControl::Combo() const {
    return qobject_cast<DropDownCombo*>(m_widget);
}

void ComboBoxControl::LimitText(int limit) {
    SetTypingLimit(Combo()->lineEdit(), limit);
}

ReportListView* ListViewControl::List() const {
    return qobject_cast<ReportListView*>(m_widget);
}
