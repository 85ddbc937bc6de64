#pragma once

#include "control_handles.h"

#include <QString>

class Dialog;

// One run of a dialog's data exchange. After a failed check the rest of the run is skipped, as
// the members exchanged so far keep their values.
class DataExchange {
public:
    DataExchange(Dialog& dialog, bool saveAndValidate)
        : m_dialog(dialog), m_saveAndValidate(saveAndValidate) {}

    Dialog& dialog() const { return m_dialog; }
    bool saveAndValidate() const { return m_saveAndValidate; }
    bool failed() const { return m_failed; }
    void Fail() { m_failed = true; }
    // The control that a following DDV_MaxChars applies to.
    int lastControlId() const { return m_lastControlId; }
    QWidget* PrepareControl(int id);

private:
    Dialog& m_dialog;
    const bool m_saveAndValidate;
    bool m_failed = false;
    int m_lastControlId = -1;
};

void DDX_Control(DataExchange& dx, int id, ControlHandle& control);
// A control object that is itself the control's widget (the tab strip).
void DDX_Control(DataExchange& dx, int id, QWidget& control);
void DDX_Text(DataExchange& dx, int id, QString& value);
void DDX_Check(DataExchange& dx, int id, int& value);
// The index of the checked button of the group starting at firstId, or -1.
void DDX_Radio(DataExchange& dx, int firstId, int& value);
void DDX_CBString(DataExchange& dx, int id, QString& value);
// Into the controls: limits typing in the last exchanged control. Out of them: a longer value
// fails the exchange with a message.
void DDV_MaxChars(DataExchange& dx, const QString& value, int maxChars);
