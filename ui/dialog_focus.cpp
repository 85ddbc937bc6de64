#include "dialog_focus.h"

#include <QWidget>

QWidget* FirstTabStop(const QWidget* dialog) {
    // The dialog's controls follow it in the window's focus chain, in tab order.
    for (QWidget* widget = dialog->nextInFocusChain(); widget && widget != dialog;
         widget = widget->nextInFocusChain()) {
        if (!dialog->isAncestorOf(widget))
            continue;
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(dialog) &&
            widget->isEnabled())
            return widget;
    }
    return nullptr;
}

void SetDialogFocus(QWidget* dialog, Qt::FocusReason reason) {
    QWidget* first = FirstTabStop(dialog);
    (first ? first : dialog)->setFocus(reason);
}
