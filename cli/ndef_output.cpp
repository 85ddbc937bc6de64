#include "ndef_output.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

QString PayloadHex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QString SizeAndPayload(const QByteArray& payload) {
    const QString count = payload.size() == 1 ? QStringLiteral("1 byte")
                                              : QStringLiteral("%1 bytes").arg(payload.size());
    return payload.isEmpty() ? count : count + QLatin1Char(' ') + PayloadHex(payload);
}

} // namespace

void PrintNdefRecord(const ResultOutput& out, int number, const NdefRecordView& record) {
    QStringList text{QString::number(number), record.tnf};
    if (!record.type.isEmpty())
        text << record.type;
    JsonFields json;
    json.Add(QStringLiteral("record"), number)
        .Add(QStringLiteral("tnf"), record.tnf)
        .Add(QStringLiteral("type"), record.type)
        .Add(QStringLiteral("id"),
             record.id.isEmpty() ? QJsonValue() : QJsonValue(PayloadHex(record.id)))
        .Add(QStringLiteral("kind"), record.kind);
    if (record.kind == QLatin1String("uri")) {
        text << QStringLiteral("uri") << record.uri;
        json.Add(QStringLiteral("uri"), record.uri);
    } else if (record.kind == QLatin1String("text")) {
        text << QStringLiteral("text") << record.text.language << record.text.encoding
             << record.text.text;
        json.Add(QStringLiteral("language"), record.text.language)
            .Add(QStringLiteral("encoding"), record.text.encoding)
            .Add(QStringLiteral("text"), record.text.text);
    } else if (record.kind == QLatin1String("smart-poster")) {
        text << QStringLiteral("smart-poster") << record.uri;
        QJsonArray titles;
        for (const NdefText& title : record.titles) {
            text << QStringLiteral("title") << title.language << title.text;
            titles.append(QJsonObject{{QStringLiteral("language"), title.language},
                                      {QStringLiteral("text"), title.text}});
        }
        json.Add(QStringLiteral("uri"), record.uri).Add(QStringLiteral("titles"), titles);
    } else if (record.kind != QLatin1String("empty")) {
        text << SizeAndPayload(record.payload);
        json.Add(QStringLiteral("bytes"), int(record.payload.size()))
            .Add(QStringLiteral("payload"), PayloadHex(record.payload));
    }
    out.Result(text.join(QLatin1Char(' ')), json);
}
