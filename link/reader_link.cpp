#include "reader_link.h"

#include "host_frame.h"
#include "log/traffic_log.h"
#include "reader_commands.h"
#include "serial_port.h"
#include "ui/busy_cursor.h"

int topEnableTRF = 1;
int g_tagSearchRunning = 0;

int SendCommand(const QString& command, int closeAfterWrite) {
    const QByteArray payload = PayloadBytes(command);
    if (topEnableTRF == 0 && payload != kDisableTrf) {
        ReportError(QStringLiteral("Enable TRF7960"));
        return 1;
    }
    if (payload.size() >= kPayloadLimit) {
        ReportError(QStringLiteral("Output buffer overflow at ") +
                    QString::fromLatin1(payload.left(kPayloadLimit)));
        return 1;
    }
    const QByteArray frame = BuildHostFrame(payload);
    Log(QStringLiteral("--> ") + QString::fromLatin1(frame));
    SerialLine* port = OpenPort();
    if (!port)
        return 1;
    long written;
    {
        BusyCursor busy;
        written = port->Write(frame.constData(), frame.size());
    }
    if (written != frame.size())
        Log(QStringLiteral("*** Write to port failed ***"));
    if (closeAfterWrite == 1)
        ClosePort();
    return 0;
}

int ReadReply(QString& reply, int maxBytes) {
    SerialLine* port = OpenPort();
    if (!port)
        return 0;
    QByteArray bytes(qMax(maxBytes, 0), '\0');
    long received;
    {
        BusyCursor busy;
        received = port->Read(bytes.data(), bytes.size());
    }
    QString text;
    if (received <= 0) {
        received = 0;
        Log(QStringLiteral("*** Read TIMEOUT ***"));
    } else {
        // The text ends at a zero byte; the count still holds every byte received.
        const qsizetype zero = bytes.left(received).indexOf('\0');
        text = QString::fromLatin1(bytes.constData(), zero < 0 ? received : zero);
        Log(QStringLiteral("<-- ") + text);
    }
    reply = text.left(qMax(maxBytes - 1, 0));
    return int(received);
}

int RestoreSwitchDefaults() {
    if (g_tagSearchRunning == 1)
        return 0;
    QString reply;
    for (const char* command : {kAgcOff, kMainChannelAm}) {
        if (SendCommand(QString::fromLatin1(command), 0) == 1)
            return 1;
        ReadReply(reply, kReplyCapacity);
    }
    return 0;
}
