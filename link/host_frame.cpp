#include "host_frame.h"

QByteArray PayloadBytes(const QString& command) {
    QByteArray bytes;
    bytes.reserve(command.size());
    for (const QChar character : command)
        bytes.append(static_cast<char>(character.unicode() & 0xFF));
    return bytes;
}

QByteArray BuildHostFrame(const QByteArray& payload) {
    QByteArray frame = "0100000304" + payload + "0000";
    const QByteArray length = QByteArray::number(frame.size() / 2, 16).toUpper().rightJustified(4, '0');
    frame[2] = length[2];
    frame[3] = length[3];
    frame[5] = length[1];
    return frame;
}
