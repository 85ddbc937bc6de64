#include "message_box.h"

#include "application_name.h"
#include "ui_state.h"

#include <QMessageBox>

namespace {
MessageBoxResponder& Responder() {
    static MessageBoxResponder responder;
    return responder;
}

const LibraryGlobals kMessageBoxGlobals{StateOf(kUiLibrary, "responder", Responder())};
} // namespace

void SetMessageBoxResponder(MessageBoxResponder responder) {
    Responder() = std::move(responder);
}

void ShowMessageBox(QWidget* owner, const QString& text, const QString& caption) {
    const QString shownCaption = caption.isNull() ? QString(kApplicationName) : caption;
    if (Responder()) {
        // A copy, so a responder may replace itself while it answers.
        MessageBoxResponder responder = Responder();
        responder(owner, text, shownCaption);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, shownCaption, text, QMessageBox::Ok, owner);
    box.exec();
}
