#include "board_control.h"

#include <QList>

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<const char*, BoardControl::Kind>, 6> kNames{{
    {"plug", BoardControl::Kind::Plug},
    {"unplug", BoardControl::Kind::Unplug},
    {"silent", BoardControl::Kind::Silent},
    {"answer", BoardControl::Kind::Answer},
    {"late", BoardControl::Kind::Late},
    {"reload", BoardControl::Kind::Reload},
}};

BoardControl Problem(const QString& problem) {
    BoardControl control;
    control.problem = problem;
    return control;
}

} // namespace

BoardControl ParseBoardControl(QByteArrayView line, int longestLateMs) {
    const QString text = QString::fromUtf8(line).simplified();
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    const QString name = words.value(0);
    for (const auto& [known, kind] : kNames) {
        if (name != QLatin1String(known)) {
            continue;
        }
        BoardControl control;
        control.kind = kind;
        if (kind != BoardControl::Kind::Late) {
            return words.size() == 1 ? control
                                     : Problem(QStringLiteral("%1: takes no argument, not \"%2\"")
                                                   .arg(name, words.mid(1).join(u' ')));
        }
        bool ok = false;
        control.lateMs = words.size() == 2 ? words[1].toInt(&ok) : -1;
        if (!ok || control.lateMs < 0 || control.lateMs > longestLateMs) {
            return Problem(QStringLiteral("late: \"%1\" is not one number of milliseconds from "
                                          "0 to %2")
                               .arg(words.mid(1).join(u' '))
                               .arg(longestLateMs));
        }
        return control;
    }
    return Problem(QStringLiteral("unknown control \"%1\"; the controls are plug, unplug, silent, "
                                  "answer, late MS and reload")
                       .arg(text.left(60)));
}
