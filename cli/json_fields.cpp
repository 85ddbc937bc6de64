#include "json_fields.h"

#include <QJsonArray>
#include <QJsonDocument>

QByteArray CompactJson(const QJsonValue& value) {
    // A document holds only arrays and objects: the value is written as an array's only member.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

JsonFields& JsonFields::Add(const QString& key, const QJsonValue& value) {
    m_members.append({key, value});
    return *this;
}

QByteArray JsonFields::Compact() const {
    QByteArray text = "{";
    for (qsizetype i = 0; i < m_members.size(); ++i) {
        if (i > 0)
            text += ',';
        text += CompactJson(m_members[i].first) + ':' + CompactJson(m_members[i].second);
    }
    return text + '}';
}

namespace {

QByteArray IndentedValue(const QJsonValue& value) {
    if (!value.isArray() || value.toArray().isEmpty())
        return CompactJson(value);
    const QJsonArray array = value.toArray();
    QByteArray text = "[\n";
    for (qsizetype i = 0; i < array.size(); ++i)
        text += "    " + CompactJson(array.at(i)) + (i + 1 < array.size() ? ",\n" : "\n");
    return text + "  ]";
}

} // namespace

QByteArray JsonFields::Indented() const {
    QByteArray text = "{\n";
    for (qsizetype i = 0; i < m_members.size(); ++i) {
        text += "  " + CompactJson(m_members[i].first) + ": " + IndentedValue(m_members[i].second);
        text += i + 1 < m_members.size() ? ",\n" : "\n";
    }
    return text + "}\n";
}
