#pragma once

#include <QComboBox>

// A combo box with an edit field whose selection follows the list, not the edit field: adding
// items selects nothing, and typing into the field leaves no item selected.
class DropDownCombo : public QComboBox {
    Q_OBJECT
public:
    explicit DropDownCombo(QWidget* parent = nullptr);

    int AddString(const QString& text); // the new item's index
    int GetCurSel() const;              // -1 when no item is selected
    int SetCurSel(int index);           // -1 when the index is out of range
    QString GetLBText(int index) const;
    void ResetContent(); // also empties the edit field
    QString EditText() const;
    void SetEditText(const QString& text);

private:
    bool m_editedSinceSelection = false;
};
