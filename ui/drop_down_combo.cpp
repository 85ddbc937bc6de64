#include "drop_down_combo.h"

#include <QLineEdit>

DropDownCombo::DropDownCombo(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    connect(lineEdit(), &QLineEdit::textEdited, this,
            [this] { m_editedSinceSelection = true; });
    connect(this, &QComboBox::activated, this, [this] { m_editedSinceSelection = false; });
}

int DropDownCombo::AddString(const QString& text) {
    const bool wasEmpty = count() == 0;
    const QString edit = EditText();
    addItem(text);
    if (wasEmpty) {
        // Adding to an empty list selects nothing and leaves the edit field alone.
        setCurrentIndex(-1);
        lineEdit()->setText(edit);
    }
    return count() - 1;
}

int DropDownCombo::GetCurSel() const {
    return m_editedSinceSelection ? -1 : currentIndex();
}

int DropDownCombo::SetCurSel(int index) {
    if (index < 0 || index >= count()) {
        setCurrentIndex(-1);
        m_editedSinceSelection = false;
        return -1;
    }
    setCurrentIndex(index);
    m_editedSinceSelection = false;
    return index;
}

QString DropDownCombo::GetLBText(int index) const {
    return itemText(index);
}

void DropDownCombo::ResetContent() {
    clear();
    lineEdit()->clear();
    m_editedSinceSelection = false;
}

QString DropDownCombo::EditText() const {
    return lineEdit()->text();
}

void DropDownCombo::SetEditText(const QString& text) {
    const int exact = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (exact >= 0 && !text.isEmpty()) {
        SetCurSel(exact);
        return;
    }
    lineEdit()->setText(text);
}
