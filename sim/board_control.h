#pragma once

#include <QByteArrayView>
#include <QString>

// One control for a running board, as a line of text names it: "plug", "unplug", "silent",
// "answer", "late MS" or "reload".
struct BoardControl {
    enum class Kind { Plug, Unplug, Silent, Answer, Late, Reload };
    Kind kind = Kind::Reload;
    int lateMs = 0;  // for late
    QString problem; // why the line names no control it can be; nothing else counts then
};

BoardControl ParseBoardControl(QByteArrayView line, int longestLateMs);
