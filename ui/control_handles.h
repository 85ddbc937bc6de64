#pragma once

#include "drop_down_combo.h"
#include "report_list_view.h"
#include "text_limit.h"

#include <QString>

class QWidget;

enum ShowCommand { SW_HIDE = 0, SW_SHOW = 5, SW_SHOWNA = 8 };

// A control found by id: the window operations the dialogs use on their controls.
class ControlHandle {
public:
    explicit ControlHandle(QWidget* widget = nullptr) : m_widget(widget) {}

    QWidget* Widget() const { return m_widget; }
    bool IsAttached() const { return m_widget != nullptr; }
    void Attach(QWidget* widget) { m_widget = widget; }

    void EnableWindow(bool enable);
    bool IsWindowEnabled() const;
    // SW_SHOWNA shows without taking the focus; a control never takes it when shown anyway.
    void ShowWindow(int command);
    bool IsWindowVisible() const;
    void SetWindowText(const QString& text);
    QString GetWindowText() const;
    void SetFocus();

protected:
    QWidget* m_widget;
};

// Check boxes and push buttons.
class ButtonControl : public ControlHandle {
public:
    bool IsChecked() const;
};

// One-line and multi-line entries.
class EditControl : public ControlHandle {
public:
    void LimitText(int limit);
    int TypingLimit() const;
    int GetLineCount() const;
    void LineScroll(int lines);
    MultiLineEdit* MultiLine() const;
};

class ComboBoxControl : public ControlHandle {
public:
    DropDownCombo* Combo() const;
    int AddString(const QString& text) { return Combo()->AddString(text); }
    int GetCurSel() const { return Combo()->GetCurSel(); }
    int SetCurSel(int index) { return Combo()->SetCurSel(index); }
    QString GetLBText(int index) const { return Combo()->GetLBText(index); }
    void ResetContent() { Combo()->ResetContent(); }
    int GetCount() const { return Combo()->count(); }
    void LimitText(int limit);
};

class ListViewControl : public ControlHandle {
public:
    ReportListView* List() const;
    int InsertColumn(int column, const QString& heading, ReportListView::Alignment alignment,
                     int width) {
        return List()->InsertColumn(column, heading, alignment, width);
    }
    int InsertItem(int row, const QString& text) { return List()->InsertItem(row, text); }
    bool SetItemText(int row, int column, const QString& text) {
        return List()->SetItemText(row, column, text);
    }
    QString GetItemText(int row, int column) const { return List()->GetItemText(row, column); }
    int GetItemCount() const { return List()->GetItemCount(); }
    void DeleteAllItems() { List()->DeleteAllItems(); }
};
