#include "maker_output.h"

#include "iso15693/hex_text.h"
#include "iso15693/tag_maker.h"

#include <QJsonValue>

QString MakerText(const QString& uid) {
    return MakerOfUid(uid.toUpper()).Text();
}

JsonFields& AddMakerFields(JsonFields& fields, const QString& uid) {
    const TagMaker maker = MakerOfUid(uid.toUpper());
    const auto orNull = [](const QString& text) {
        return text.isEmpty() ? QJsonValue() : QJsonValue(text);
    };
    return fields.Add(QStringLiteral("maker"), orNull(maker.maker))
        .Add(QStringLiteral("makerCode"),
             maker.code < 0 ? QJsonValue() : QJsonValue(UpperHexByte(maker.code)))
        .Add(QStringLiteral("chip"), orNull(maker.chip));
}

QJsonObject TagWithMaker(const QString& uid) {
    const TagMaker maker = MakerOfUid(uid.toUpper());
    const auto orNull = [](const QString& text) {
        return text.isEmpty() ? QJsonValue() : QJsonValue(text);
    };
    return QJsonObject{
        {QStringLiteral("id"), uid},
        {QStringLiteral("maker"), orNull(maker.maker)},
        {QStringLiteral("makerCode"),
         maker.code < 0 ? QJsonValue() : QJsonValue(UpperHexByte(maker.code))},
        {QStringLiteral("chip"), orNull(maker.chip)},
    };
}
