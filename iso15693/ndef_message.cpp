#include "ndef_message.h"

namespace {

constexpr quint8 kMessageBegin = 0x80;
constexpr quint8 kMessageEnd = 0x40;
constexpr quint8 kChunk = 0x20;
constexpr quint8 kShortRecord = 0x10;
constexpr quint8 kIdLength = 0x08;
constexpr quint8 kTnfBits = 0x07;
constexpr int kShortPayloadMax = 0xFF;

// Reads the message byte by byte; every read is checked against its end.
class Cursor {
public:
    explicit Cursor(const QByteArray& bytes) : m_bytes(bytes) {}

    qsizetype At() const { return m_at; }
    bool AtEnd() const { return m_at >= m_bytes.size(); }
    bool Byte(quint8& out) {
        if (AtEnd())
            return false;
        out = quint8(m_bytes.at(m_at++));
        return true;
    }
    bool Take(quint64 count, QByteArray& out) {
        if (count > quint64(m_bytes.size() - m_at))
            return false;
        out = m_bytes.mid(m_at, qsizetype(count));
        m_at += qsizetype(count);
        return true;
    }

private:
    const QByteArray& m_bytes;
    qsizetype m_at = 0;
};

struct RawRecord {
    quint8 header = 0;
    NdefRecord record;
};

std::optional<RawRecord> ReadRecord(Cursor& in, QString* error) {
    const qsizetype start = in.At();
    const auto fail = [&](const QString& what) -> std::optional<RawRecord> {
        *error = QStringLiteral("record at byte %1: %2").arg(start).arg(what);
        return std::nullopt;
    };
    RawRecord raw;
    quint8 typeLength = 0;
    if (!in.Byte(raw.header) || !in.Byte(typeLength))
        return fail(QStringLiteral("the message ends inside the record header"));
    quint64 payloadLength = 0;
    if (raw.header & kShortRecord) {
        quint8 length = 0;
        if (!in.Byte(length))
            return fail(QStringLiteral("the message ends inside the record header"));
        payloadLength = length;
    } else {
        for (int i = 0; i < 4; ++i) {
            quint8 length = 0;
            if (!in.Byte(length))
                return fail(QStringLiteral("the message ends inside the record header"));
            payloadLength = (payloadLength << 8) | length;
        }
    }
    quint8 idLength = 0;
    if ((raw.header & kIdLength) && !in.Byte(idLength))
        return fail(QStringLiteral("the message ends inside the record header"));
    if (!in.Take(typeLength, raw.record.type) || !in.Take(idLength, raw.record.id) ||
        !in.Take(payloadLength, raw.record.payload))
        return fail(QStringLiteral("its lengths (type %1, ID %2, payload %3) run past the "
                                   "message's end")
                        .arg(typeLength)
                        .arg(idLength)
                        .arg(payloadLength));
    raw.record.tnf = NdefTnf(raw.header & kTnfBits);
    const NdefTnf tnf = raw.record.tnf;
    if (tnf == NdefTnf::Reserved)
        return fail(QStringLiteral("its type name format 7 is reserved"));
    if (tnf == NdefTnf::Empty && (typeLength != 0 || idLength != 0 || payloadLength != 0))
        return fail(QStringLiteral("an empty record with a type, ID or payload"));
    if ((tnf == NdefTnf::Unknown || tnf == NdefTnf::Unchanged) && typeLength != 0)
        return fail(QStringLiteral("a record of type name format %1 with a type").arg(int(tnf)));
    if (tnf != NdefTnf::Empty && tnf != NdefTnf::Unknown && tnf != NdefTnf::Unchanged &&
        typeLength == 0)
        return fail(QStringLiteral("a record of type name format %1 without a type").arg(int(tnf)));
    return raw;
}

} // namespace

QString TnfName(NdefTnf tnf) {
    static const char* const kNames[] = {"empty",    "well-known", "media",     "absolute-uri",
                                         "external", "unknown",    "unchanged", "reserved"};
    return QString::fromLatin1(kNames[int(tnf) & kTnfBits]);
}

std::optional<std::vector<NdefRecord>> ParseNdefMessage(const QByteArray& message, QString* error) {
    std::vector<NdefRecord> records;
    Cursor in(message);
    bool inChunk = false;
    bool ended = false;
    while (!ended) {
        if (in.AtEnd()) {
            *error = message.isEmpty()
                         ? QStringLiteral("the message is empty")
                         : QStringLiteral("the message ends at byte %1 without a last record (ME)")
                               .arg(message.size());
            return std::nullopt;
        }
        const qsizetype start = in.At();
        std::optional<RawRecord> raw = ReadRecord(in, error);
        if (!raw)
            return std::nullopt;
        const auto fail = [&](const QString& what) -> std::optional<std::vector<NdefRecord>> {
            *error = QStringLiteral("record at byte %1: %2").arg(start).arg(what);
            return std::nullopt;
        };
        const bool first = start == 0;
        if (first != bool(raw->header & kMessageBegin))
            return fail(first ? QStringLiteral("the first record lacks the begin flag (MB)")
                              : QStringLiteral("a begin flag (MB) after the first record"));
        ended = raw->header & kMessageEnd;
        const bool chunk = raw->header & kChunk;
        if (inChunk) {
            // A middle or last chunk: no type, no ID, type name format "unchanged".
            if (raw->record.tnf != NdefTnf::Unchanged || !raw->record.id.isEmpty())
                return fail(QStringLiteral("a chunk that does not continue the record before"));
            records.back().payload += raw->record.payload;
        } else {
            if (raw->record.tnf == NdefTnf::Unchanged)
                return fail(QStringLiteral("type name format \"unchanged\" outside a chunked "
                                           "record"));
            records.push_back(raw->record);
        }
        if (ended && chunk)
            return fail(QStringLiteral("the last record (ME) is a chunk that others should "
                                       "follow"));
        inChunk = chunk;
    }
    if (!in.AtEnd()) {
        *error = QStringLiteral("%1 bytes follow the last record (ME) at byte %2")
                     .arg(message.size() - in.At())
                     .arg(in.At());
        return std::nullopt;
    }
    return records;
}

QByteArray BuildNdefMessage(const std::vector<NdefRecord>& records) {
    QByteArray message;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const NdefRecord& record = records[i];
        const bool isShort = record.payload.size() <= kShortPayloadMax;
        quint8 header = quint8(int(record.tnf) & kTnfBits);
        if (i == 0)
            header |= kMessageBegin;
        if (i + 1 == records.size())
            header |= kMessageEnd;
        if (isShort)
            header |= kShortRecord;
        if (!record.id.isEmpty())
            header |= kIdLength;
        message.append(char(header));
        message.append(char(record.type.size()));
        const quint32 length = quint32(record.payload.size());
        if (isShort) {
            message.append(char(length));
        } else {
            for (int shift = 24; shift >= 0; shift -= 8)
                message.append(char((length >> shift) & 0xFF));
        }
        if (!record.id.isEmpty())
            message.append(char(record.id.size()));
        message += record.type;
        message += record.id;
        message += record.payload;
    }
    return message;
}
