#include "text_limit.h"

#include "edit_line_ends.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>

TextLimitValidator::TextLimitValidator(QLineEdit* edit, int limit)
    : QValidator(edit), m_limit(limit), m_acceptedLength(int(edit->text().size())) {
    connect(edit, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_acceptedLength = int(text.size()); });
}

QValidator::State TextLimitValidator::validate(QString& input, int&) const {
    if (input.size() <= m_limit || input.size() <= m_acceptedLength)
        return Acceptable;
    return Invalid;
}

void SetTypingLimit(QLineEdit* edit, int limit) {
    edit->setValidator(limit > 0 ? new TextLimitValidator(edit, limit) : nullptr);
}

int TypingLimit(const QLineEdit* edit) {
    const auto* validator = dynamic_cast<const TextLimitValidator*>(edit->validator());
    return validator ? validator->Limit() : 0;
}

MultiLineEdit::MultiLineEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // In a dialog, Tab moves on to the next control and Enter belongs to the dialog;
    // Ctrl+Tab and Ctrl+Enter type them.
    setTabChangesFocus(true);
}

QString MultiLineEdit::Text() const {
    return EditTextOfShown(toPlainText());
}

void MultiLineEdit::SetText(const QString& text) {
    const QString shown = ShownEditText(text);
    // A new text starts at its top, so a scroll still waiting for the box to show is void.
    m_pendingScroll = 0;
    const QString current = toPlainText();
    if (current.isEmpty() || shown.size() <= current.size() || !shown.startsWith(current)) {
        setPlainText(shown);
        return;
    }
    // A text that only grew, as the log box's does line by line: lay out just the new part, and
    // leave the box as a new text would (cursor and view at the top).
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertText(shown.mid(current.size()));
    setTextCursor(QTextCursor(document()));
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

int MultiLineEdit::LineCount() const {
    return document()->blockCount();
}

void MultiLineEdit::ScrollLines(int lines) {
    if (!isVisible()) {
        // Hidden, the box has no view to scroll yet: the scroll waits until it is shown.
        m_pendingScroll += lines;
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() + lines);
}

void MultiLineEdit::showEvent(QShowEvent* event) {
    QPlainTextEdit::showEvent(event);
    if (m_pendingScroll == 0)
        return;
    // Once the view has its size, so the scroll range is known.
    QTimer::singleShot(0, this, [this] {
        const int lines = m_pendingScroll;
        m_pendingScroll = 0;
        ScrollLines(lines);
    });
}

bool MultiLineEdit::RoomFor(int characters) const {
    if (m_limit <= 0)
        return true;
    const int selected = textCursor().selectedText().size();
    return Text().size() - selected + characters <= m_limit;
}

void MultiLineEdit::keyPressEvent(QKeyEvent* event) {
    const bool lineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool control = event->modifiers() & Qt::ControlModifier;
    if (lineBreak && !control) {
        event->ignore();
        return;
    }
    if (lineBreak || (control && event->key() == Qt::Key_Tab)) {
        if (!isReadOnly() && RoomFor(lineBreak ? 2 : 1))
            insertPlainText(lineBreak ? QStringLiteral("\n") : QStringLiteral("\t"));
        return;
    }
    const bool printable = !event->text().isEmpty() && event->text().at(0).isPrint();
    if (printable && !isReadOnly() && !RoomFor(int(event->text().size())))
        return;
    QPlainTextEdit::keyPressEvent(event);
}

void MultiLineEdit::insertFromMimeData(const QMimeData* source) {
    if (m_limit <= 0 || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QString text = source->text();
    const int selected = textCursor().selectedText().size();
    const int room = qMax(0, m_limit - (int(Text().size()) - selected));
    text.truncate(room);
    textCursor().insertText(text);
}
