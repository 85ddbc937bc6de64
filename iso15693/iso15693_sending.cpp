#include "iso15693/field_check.h"
#include "iso15693/iso15693_request.h"
#include "iso15693/iso15693_sending.h"
#include "iso15693/request_composition.h"
#include "link/reader_link.h"
#include "log/traffic_log.h"

int AppendHexField(QString& request, int capacity, int expectedLength, const QString& value,
                   const QString& fieldName) {
    QStringList messages;
    const int failed =
        CheckAndAppendHexField(request, capacity, expectedLength, value, fieldName, messages);
    for (const QString& message : messages)
        ReportError(message);
    return failed;
}

int SendIso15693Request(int command, QString& reply) {
    if (!Iso15693RequestAllowed()) {
        Log(QStringLiteral("Please, set Protocol"));
        return 1;
    }

    // Composed from a copy before any box opens: a tag search running meanwhile may overwrite
    // the settings, and a refused request never goes out anyway.
    const ComposedIso15693Request composed = ComposeIso15693Request(command, g_iso15693Request);
    for (const QString& message : composed.messages)
        ReportError(message);
    if (composed.requests.isEmpty())
        return 1;

    for (const QString& request : composed.requests) {
        if (SendCommand(request, 0) != 0)
            return 1;
        ReadReply(reply, kReplyCapacity);
    }
    return 0;
}
