#include "edit_line_ends.h"

namespace {

constexpr QChar kLoneCr(0x200B); // zero width space
constexpr QChar kLoneLf(0x2060); // word joiner

} // namespace

QString ShownEditText(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            shown += QLatin1Char('\n');
            ++i;
        } else if (c == QLatin1Char('\r')) {
            shown += kLoneCr;
        } else if (c == QLatin1Char('\n')) {
            shown += kLoneLf;
        } else {
            shown += c;
        }
    }
    return shown;
}

QString EditTextOfShown(const QString& shown) {
    QString text;
    text.reserve(shown.size() + shown.count(QLatin1Char('\n')));
    for (const QChar c : shown) {
        if (c == QLatin1Char('\n'))
            text += QLatin1String("\r\n");
        else if (c == kLoneCr)
            text += QLatin1Char('\r');
        else if (c == kLoneLf)
            text += QLatin1Char('\n');
        else
            text += c;
    }
    return text;
}
