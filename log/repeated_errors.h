#pragma once

#include <QSet>
#include <QString>

// A failure of the reader or its line repeats on every tick of a tag search. Within a run of the
// search each error text is shown to the operator once; its repeats go to the log only. Errors
// of the operator's own actions (outside the ticks) are always shown.

// The error texts a run of repeated attempts has shown.
class ShownErrors {
public:
    bool Contains(const QString& text) const { return m_texts.contains(text); }
    void Insert(const QString& text) { m_texts.insert(text); }
    void Clear() { m_texts.clear(); }
    bool operator==(const ShownErrors&) const = default;

private:
    QSet<QString> m_texts;
};

// While alive, an error already in shown is only logged; any other is shown and noted in shown.
class QuietRepeatedErrors {
public:
    explicit QuietRepeatedErrors(ShownErrors& shown);
    ~QuietRepeatedErrors();
    QuietRepeatedErrors(const QuietRepeatedErrors&) = delete;
    QuietRepeatedErrors& operator=(const QuietRepeatedErrors&) = delete;

private:
    ShownErrors* m_previous;
};

// Whether an error with this text is to be shown now (noting it when repeats are quieted).
bool ShouldShowError(const QString& text);
