#include "board_scenario.h"

#include "hex_text.h"
#include "tag_dump_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cmath>
#include <initializer_list>

const char* const BoardScenario::kDefaultIdentification =
    "Talven reader simulator, TRF7960 HF reader";

namespace {

bool IsWholeIn(const QJsonValue& value, int low, int high) {
    const double number = value.toDouble(-1);
    return value.isDouble() && number >= low && number <= high && std::floor(number) == number;
}

// Collects the first problem found, prefixed with where it was found.
class Reader {
public:
    explicit Reader(QString* error) : error_(error) {}

    bool Fail(const QString& where, const QString& what) {
        if (error_ != nullptr) {
            *error_ = where.isEmpty() ? what : where + QStringLiteral(": ") + what;
        }
        return false;
    }

    bool OnlyKeys(const QJsonObject& object, const QString& where,
                  std::initializer_list<const char*> known) {
        QSet<QString> allowed;
        for (const char* key : known) {
            allowed.insert(QString::fromLatin1(key));
        }
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!allowed.contains(it.key())) {
                return Fail(where, QStringLiteral("unknown key \"%1\"").arg(it.key()));
            }
        }
        return true;
    }

    // A hexadecimal text of one of the given byte counts.
    bool Hex(const QJsonObject& object, const QString& where, const char* key,
             std::initializer_list<int> byteCounts, bool required, QByteArray* out) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined()) {
            return required ? Fail(where, QStringLiteral("\"%1\" is missing").arg(key)) : true;
        }
        const auto bytes = value.isString() ? sim::ParseHex(value.toString().toLatin1())
                                            : std::optional<QByteArray>();
        bool sizeOk = false;
        QStringList digits;
        for (int count : byteCounts) {
            sizeOk = sizeOk || (bytes && bytes->size() == count);
            digits << QString::number(count * 2);
        }
        if (!sizeOk) {
            return Fail(where, QStringLiteral("\"%1\" must be %2 hexadecimal digits")
                                   .arg(key, digits.join(QStringLiteral(" or "))));
        }
        *out = *bytes;
        return true;
    }

    bool Byte(const QJsonObject& object, const QString& where, const char* key, quint8* out) {
        QByteArray bytes;
        if (!Hex(object, where, key, {1}, false, &bytes)) {
            return false;
        }
        if (!bytes.isEmpty()) {
            *out = static_cast<quint8>(bytes[0]);
        }
        return true;
    }

    bool Int(const QJsonObject& object, const QString& where, const char* key, int low, int high,
             int* out) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined()) {
            return true;
        }
        if (!IsWholeIn(value, low, high)) {
            return Fail(where, QStringLiteral("\"%1\" must be a whole number from %2 to %3")
                                   .arg(key)
                                   .arg(low)
                                   .arg(high));
        }
        *out = value.toInt();
        return true;
    }

    bool Bool(const QJsonObject& object, const QString& where, const char* key, bool* out) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined()) {
            return true;
        }
        if (!value.isBool()) {
            return Fail(where, QStringLiteral("\"%1\" must be true or false").arg(key));
        }
        *out = value.toBool();
        return true;
    }

    bool Objects(const QJsonObject& root, const char* key, QJsonArray* out) {
        const QJsonValue value = root.value(QLatin1String(key));
        if (value.isUndefined()) {
            return true;
        }
        if (!value.isArray()) {
            return Fail(QString(), QStringLiteral("\"%1\" must be a list").arg(key));
        }
        *out = value.toArray();
        for (qsizetype i = 0; i < out->size(); ++i) {
            if (!out->at(i).isObject()) {
                return Fail(QStringLiteral("%1[%2]").arg(key).arg(i),
                            QStringLiteral("must be an object"));
            }
        }
        return true;
    }

private:
    QString* error_;
};

bool ReadBlocks(Reader& in, const QJsonObject& object, const QString& where,
                BoardScenario::Iso15693Tag* tag) {
    const QJsonValue blocks = object.value(QLatin1String("blocks"));
    if (!blocks.isUndefined()) {
        if (!blocks.isArray() || blocks.toArray().size() > tag->blockCount) {
            return in.Fail(where, QStringLiteral("\"blocks\" must be a list of at most %1 texts")
                                      .arg(tag->blockCount));
        }
        const QJsonArray list = blocks.toArray();
        for (qsizetype i = 0; i < list.size(); ++i) {
            const auto data = list[i].isString() ? sim::ParseHex(list[i].toString().toLatin1())
                                                 : std::optional<QByteArray>();
            if (!data || data->size() != tag->blockSize) {
                return in.Fail(where, QStringLiteral("block %1 must be %2 hexadecimal digits")
                                          .arg(i)
                                          .arg(tag->blockSize * 2));
            }
            tag->memory.replace(i * tag->blockSize, tag->blockSize, *data);
        }
    }
    const QJsonValue locked = object.value(QLatin1String("lockedBlocks"));
    if (!locked.isUndefined()) {
        if (!locked.isArray()) {
            return in.Fail(where, QStringLiteral("\"lockedBlocks\" must be a list of numbers"));
        }
        for (const QJsonValue& entry : locked.toArray()) {
            if (!IsWholeIn(entry, 0, tag->blockCount - 1)) {
                return in.Fail(where, QStringLiteral("\"lockedBlocks\" holds a block number "
                                                     "outside 0..%1")
                                          .arg(tag->blockCount - 1));
            }
            tag->locked[static_cast<size_t>(entry.toInt())] = true;
        }
    }
    return true;
}

bool ReadInfoFlags(Reader& in, const QJsonObject& object, const QString& where,
                   BoardScenario::Iso15693Tag* tag) {
    if (!in.Byte(object, where, "infoFlags", &tag->infoFlags)) {
        return false;
    }
    if ((tag->infoFlags & ~BoardScenario::kAllSystemInfo) != 0) {
        return in.Fail(where, QStringLiteral("\"infoFlags\" must be 00 to 0F"));
    }
    return true;
}

bool ReadReadMultiple(Reader& in, const QJsonObject& object, const QString& where,
                      BoardScenario::Iso15693Tag* tag) {
    using ReadMultiple = BoardScenario::ReadMultiple;
    const QJsonValue value = object.value(QLatin1String("readMultipleBlocks"));
    if (value.isUndefined()) {
        return true;
    }
    const QString text = value.toString();
    if (text == QLatin1String("answers")) {
        tag->readMultiple = ReadMultiple::Answers;
    } else if (text == QLatin1String("refuses")) {
        tag->readMultiple = ReadMultiple::Refuses;
    } else if (text == QLatin1String("ignores")) {
        tag->readMultiple = ReadMultiple::Ignores;
    } else {
        return in.Fail(where, QStringLiteral("\"readMultipleBlocks\" must be \"answers\", "
                                             "\"refuses\" or \"ignores\""));
    }
    return true;
}

// {"dump": "file.json", "signal": "1A"}: the tag a talven-cli dump file holds.
bool ReadDumpedTag(Reader& in, const QJsonObject& object, const QString& where,
                   const QString& baseDir, BoardScenario::Iso15693Tag* tag) {
    if (!in.OnlyKeys(object, where, {"dump", "signal"})) {
        return false;
    }
    const QJsonValue path = object.value(QLatin1String("dump"));
    if (!path.isString() || path.toString().isEmpty()) {
        return in.Fail(where, QStringLiteral("\"dump\" must name a dump file"));
    }
    QString error;
    auto dumped = TagFromDumpFile(QDir(baseDir).filePath(path.toString()), &error);
    if (!dumped) {
        return in.Fail(where, error);
    }
    *tag = std::move(*dumped);
    return in.Byte(object, where, "signal", &tag->signal);
}

bool ReadIso15693(Reader& in, const QJsonObject& object, const QString& where,
                  const QString& baseDir, BoardScenario::Iso15693Tag* tag) {
    if (object.contains(QLatin1String("dump"))) {
        return ReadDumpedTag(in, object, where, baseDir, tag);
    }
    if (!in.OnlyKeys(object, where,
                     {"uid", "dsfid", "afi", "blockSize", "blockCount", "blocks", "lockedBlocks",
                      "signal", "afiLocked", "dsfidLocked", "icReference", "infoFlags",
                      "readMultipleBlocks"})) {
        return false;
    }
    QByteArray uid;
    int blockSize = 4;
    int blockCount = 8;
    if (!in.Hex(object, where, "uid", {8}, true, &uid) ||
        !in.Int(object, where, "blockSize", 1, BoardScenario::kMaxBlockSize, &blockSize) ||
        !in.Int(object, where, "blockCount", 1, BoardScenario::kMaxBlockCount, &blockCount)) {
        return false;
    }
    *tag = BoardScenario::MakeTag(uid.toHex().toULongLong(nullptr, 16), blockSize, blockCount);
    return in.Byte(object, where, "dsfid", &tag->dsfid) &&
           in.Byte(object, where, "afi", &tag->afi) &&
           in.Byte(object, where, "signal", &tag->signal) &&
           in.Byte(object, where, "icReference", &tag->icReference) &&
           ReadInfoFlags(in, object, where, tag) && ReadReadMultiple(in, object, where, tag) &&
           in.Bool(object, where, "afiLocked", &tag->afiLocked) &&
           in.Bool(object, where, "dsfidLocked", &tag->dsfidLocked) &&
           ReadBlocks(in, object, where, tag);
}

} // namespace

BoardScenario::Iso15693Tag BoardScenario::MakeTag(quint64 uid, int blockSize, int blockCount) {
    Iso15693Tag tag;
    tag.uid = uid;
    tag.blockSize = blockSize;
    tag.blockCount = blockCount;
    tag.memory = QByteArray(blockSize * blockCount, '\0');
    tag.locked.assign(static_cast<size_t>(blockCount), false);
    return tag;
}

std::optional<BoardScenario> BoardScenario::FromJson(const QByteArray& json, QString* error,
                                                     const QString& baseDir) {
    Reader in(error);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (document.isNull()) {
        in.Fail(QString(), QStringLiteral("not valid JSON at offset %1: %2")
                               .arg(parseError.offset)
                               .arg(parseError.errorString()));
        return std::nullopt;
    }
    if (!document.isObject()) {
        in.Fail(QString(), QStringLiteral("the scenario must be a JSON object"));
        return std::nullopt;
    }
    const QJsonObject root = document.object();
    if (!in.OnlyKeys(root, QString(), {"identification", "iso15693", "iso14443a", "iso14443b"})) {
        return std::nullopt;
    }

    BoardScenario scenario;
    const QJsonValue identification = root.value(QLatin1String("identification"));
    if (!identification.isUndefined()) {
        if (!identification.isString()) {
            in.Fail(QString(), QStringLiteral("\"identification\" must be a text"));
            return std::nullopt;
        }
        scenario.identification = identification.toString();
    }

    QJsonArray tags;
    QJsonArray cardsA;
    QJsonArray cardsB;
    if (!in.Objects(root, "iso15693", &tags) || !in.Objects(root, "iso14443a", &cardsA) ||
        !in.Objects(root, "iso14443b", &cardsB)) {
        return std::nullopt;
    }
    for (qsizetype i = 0; i < tags.size(); ++i) {
        Iso15693Tag tag;
        if (!ReadIso15693(in, tags[i].toObject(), QStringLiteral("iso15693[%1]").arg(i), baseDir,
                          &tag)) {
            return std::nullopt;
        }
        scenario.iso15693.push_back(std::move(tag));
    }
    for (qsizetype i = 0; i < cardsA.size(); ++i) {
        const QJsonObject object = cardsA[i].toObject();
        const QString where = QStringLiteral("iso14443a[%1]").arg(i);
        Iso14443ACard card;
        if (!in.OnlyKeys(object, where, {"uid"}) ||
            !in.Hex(object, where, "uid", {4, 7, 10}, true, &card.uid)) {
            return std::nullopt;
        }
        scenario.iso14443a.push_back(card);
    }
    for (qsizetype i = 0; i < cardsB.size(); ++i) {
        const QJsonObject object = cardsB[i].toObject();
        const QString where = QStringLiteral("iso14443b[%1]").arg(i);
        Iso14443BCard card{QByteArray(), QByteArray(4, '\0'), QByteArray::fromHex("718171")};
        if (!in.OnlyKeys(object, where, {"pupi", "applicationData", "protocolInfo"}) ||
            !in.Hex(object, where, "pupi", {4}, true, &card.pupi) ||
            !in.Hex(object, where, "applicationData", {4}, false, &card.applicationData) ||
            !in.Hex(object, where, "protocolInfo", {3}, false, &card.protocolInfo)) {
            return std::nullopt;
        }
        scenario.iso14443b.push_back(card);
    }
    return scenario;
}

std::optional<BoardScenario> BoardScenario::FromFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error != nullptr) {
            *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        }
        return std::nullopt;
    }
    auto scenario = FromJson(file.readAll(), error, QFileInfo(path).absolutePath());
    if (!scenario && error != nullptr) {
        *error = path + QStringLiteral(": ") + *error;
    }
    return scenario;
}
