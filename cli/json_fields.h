#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

// A JSON object whose members keep the order they were added in (QJsonObject sorts them), so
// a line reads as its text form does: time and tick first, the IDs last.
class JsonFields {
public:
    JsonFields& Add(const QString& key, const QJsonValue& value);
    // {"key":value,...} on one line.
    QByteArray Compact() const;
    // The members one per line, indented, for a file a person reads; an array member has one
    // element a line.
    QByteArray Indented() const;

private:
    QList<QPair<QString, QJsonValue>> m_members;
};

// One JSON value in its compact form.
QByteArray CompactJson(const QJsonValue& value);
