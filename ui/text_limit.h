#pragma once

#include <QPlainTextEdit>
#include <QValidator>

class QLineEdit;

// Limits what the operator can type into a one-line entry. Text set by the program is not cut:
// a longer text stays as it is, and typing can only make it shorter again.
class TextLimitValidator : public QValidator {
public:
    TextLimitValidator(QLineEdit* edit, int limit);
    State validate(QString& input, int& pos) const override;
    int Limit() const { return m_limit; }

private:
    int m_limit;
    // The length of the text before the change being validated.
    int m_acceptedLength = 0;
};

// Sets or replaces the typing limit of a one-line entry.
void SetTypingLimit(QLineEdit* edit, int limit);
int TypingLimit(const QLineEdit* edit); // 0: none

// The multi-line edit box. Its text uses CR LF line ends towards the program, and it has the
// same kind of typing limit as the one-line entries.
class MultiLineEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MultiLineEdit(QWidget* parent = nullptr);

    QString Text() const;
    void SetText(const QString& text);
    void SetTypingLimit(int limit) { m_limit = limit; }
    int TypingLimit() const { return m_limit; }
    // The number of CR LF line ends in its text plus one.
    int LineCount() const;
    void ScrollLines(int lines);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void showEvent(QShowEvent* event) override;

private:
    bool RoomFor(int characters) const;
    int m_limit = 0;
    int m_pendingScroll = 0;
};
