#include "text_limit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QTextCursor>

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
    QString text = toPlainText();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

void MultiLineEdit::SetText(const QString& text) {
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    setPlainText(shown);
}

int MultiLineEdit::LineCount() const {
    return document()->blockCount();
}

void MultiLineEdit::ScrollLines(int lines) {
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() + lines);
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
