#include "ndef_records.h"

#include <QStringDecoder>

namespace {

// The URI identifier codes of the URI record type definition; 0 stands for no prefix, codes
// past the table are reserved.
constexpr const char* kUriPrefixes[] = {
    "",
    "http://www.",
    "https://www.",
    "http://",
    "https://",
    "tel:",
    "mailto:",
    "ftp://anonymous:anonymous@",
    "ftp://ftp.",
    "ftps://",
    "sftp://",
    "smb://",
    "nfs://",
    "ftp://",
    "dav://",
    "news:",
    "telnet://",
    "imap:",
    "rtsp://",
    "urn:",
    "pop:",
    "sip:",
    "sips:",
    "tftp:",
    "btspp://",
    "btl2cap://",
    "btgoep://",
    "tcpobex://",
    "irdaobex://",
    "file://",
    "urn:epc:id:",
    "urn:epc:tag:",
    "urn:epc:pat:",
    "urn:epc:raw:",
    "urn:epc:",
    "urn:nfc:",
};
constexpr int kPrefixCount = int(std::size(kUriPrefixes));

constexpr quint8 kTextUtf16 = 0x80;
constexpr quint8 kTextReserved = 0x40;
constexpr quint8 kTextLanguageLength = 0x3F;
// A Smart Poster holds a message of its own; a poster inside it is not allowed, so one level
// of nesting is all a sound one has.
constexpr int kMaxPosterDepth = 1;

std::optional<QString> StrictUtf8(const QByteArray& bytes, const QString& what, QString* error) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        *error = QStringLiteral("%1 is not UTF-8").arg(what);
        return std::nullopt;
    }
    return text;
}

std::optional<NdefRecordView> View(const NdefRecord& record, int depth, QString* error);

bool ReadPoster(const NdefRecord& record, int depth, NdefRecordView& view, QString* error) {
    if (depth >= kMaxPosterDepth) {
        *error = QStringLiteral("a Smart Poster inside a Smart Poster");
        return false;
    }
    QString inner;
    const std::optional<std::vector<NdefRecord>> records = ParseNdefMessage(record.payload, &inner);
    if (!records) {
        *error = QStringLiteral("Smart Poster: ") + inner;
        return false;
    }
    for (const NdefRecord& part : *records) {
        const std::optional<NdefRecordView> seen = View(part, depth + 1, &inner);
        if (!seen) {
            *error = QStringLiteral("Smart Poster: ") + inner;
            return false;
        }
        if (seen->kind == QLatin1String("uri")) {
            if (!view.uri.isEmpty()) {
                *error = QStringLiteral("Smart Poster with more than one URI");
                return false;
            }
            view.uri = seen->uri;
        } else if (seen->kind == QLatin1String("text")) {
            view.titles.append(seen->text);
        }
    }
    if (view.uri.isEmpty()) {
        *error = QStringLiteral("Smart Poster without a URI");
        return false;
    }
    return true;
}

std::optional<NdefRecordView> View(const NdefRecord& record, int depth, QString* error) {
    NdefRecordView view;
    view.tnf = TnfName(record.tnf);
    view.type = QString::fromLatin1(record.type);
    view.id = record.id;
    view.payload = record.payload;
    view.kind = QStringLiteral("other");
    if (record.tnf == NdefTnf::Empty) {
        view.kind = QStringLiteral("empty");
    } else if (record.tnf == NdefTnf::Media) {
        view.kind = QStringLiteral("mime");
    } else if (record.tnf == NdefTnf::WellKnown && record.type == "U") {
        const std::optional<QString> uri = UriOfPayload(record.payload, error);
        if (!uri)
            return std::nullopt;
        view.kind = QStringLiteral("uri");
        view.uri = *uri;
    } else if (record.tnf == NdefTnf::WellKnown && record.type == "T") {
        const std::optional<NdefText> text = TextOfPayload(record.payload, error);
        if (!text)
            return std::nullopt;
        view.kind = QStringLiteral("text");
        view.text = *text;
    } else if (record.tnf == NdefTnf::WellKnown && record.type == "Sp") {
        if (!ReadPoster(record, depth, view, error))
            return std::nullopt;
        view.kind = QStringLiteral("smart-poster");
    }
    return view;
}

} // namespace

std::optional<NdefRecordView> ViewNdefRecord(const NdefRecord& record, QString* error) {
    return View(record, 0, error);
}

QByteArray UriPayload(const QString& uri) {
    const QByteArray bytes = uri.toUtf8();
    int best = 0;
    for (int code = 1; code < kPrefixCount; ++code) {
        const QByteArray prefix(kUriPrefixes[code]);
        if (bytes.startsWith(prefix) && prefix.size() > QByteArray(kUriPrefixes[best]).size())
            best = code;
    }
    return char(best) + bytes.mid(QByteArray(kUriPrefixes[best]).size());
}

std::optional<QString> UriOfPayload(const QByteArray& payload, QString* error) {
    if (payload.isEmpty()) {
        *error = QStringLiteral("URI record without its identifier code");
        return std::nullopt;
    }
    const int code = quint8(payload.at(0));
    if (code >= kPrefixCount) {
        *error = QStringLiteral("URI identifier code 0x%1 is reserved")
                     .arg(QString::number(code, 16).toUpper().rightJustified(2, QLatin1Char('0')));
        return std::nullopt;
    }
    const std::optional<QString> rest =
        StrictUtf8(payload.mid(1), QStringLiteral("the URI"), error);
    if (!rest)
        return std::nullopt;
    return QString::fromLatin1(kUriPrefixes[code]) + *rest;
}

QByteArray TextPayload(const QString& language, const QString& text) {
    const QByteArray code = language.toLatin1();
    return char(code.size() & kTextLanguageLength) + code + text.toUtf8();
}

std::optional<NdefText> TextOfPayload(const QByteArray& payload, QString* error) {
    if (payload.isEmpty()) {
        *error = QStringLiteral("Text record without its status byte");
        return std::nullopt;
    }
    const quint8 status = quint8(payload.at(0));
    const int languageLength = status & kTextLanguageLength;
    if (status & kTextReserved) {
        *error = QStringLiteral("Text record with the reserved status bit set");
        return std::nullopt;
    }
    if (languageLength == 0 || 1 + languageLength > payload.size()) {
        *error = QStringLiteral("Text record whose language code (%1 bytes) does not fit its "
                                "payload of %2 bytes")
                     .arg(languageLength)
                     .arg(payload.size());
        return std::nullopt;
    }
    NdefText text;
    const QByteArray language = payload.mid(1, languageLength);
    for (const char c : language) {
        if (quint8(c) < 0x21 || quint8(c) > 0x7E) {
            *error = QStringLiteral("Text record whose language code is not ASCII");
            return std::nullopt;
        }
    }
    text.language = QString::fromLatin1(language);
    const QByteArray body = payload.mid(1 + languageLength);
    if (status & kTextUtf16) {
        text.encoding = QStringLiteral("UTF-16");
        if (body.size() % 2 != 0) {
            *error = QStringLiteral("Text record in UTF-16 with an odd number of bytes");
            return std::nullopt;
        }
        // Big-endian unless a byte order mark says otherwise.
        QStringDecoder decoder(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless);
        QByteArray units = body;
        if (units.startsWith("\xFF\xFE")) {
            decoder = QStringDecoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
            units.remove(0, 2);
        } else if (units.startsWith("\xFE\xFF")) {
            units.remove(0, 2);
        }
        text.text = decoder.decode(units);
        if (decoder.hasError()) {
            *error = QStringLiteral("Text record whose text is not UTF-16");
            return std::nullopt;
        }
    } else {
        text.encoding = QStringLiteral("UTF-8");
        const std::optional<QString> decoded =
            StrictUtf8(body, QStringLiteral("the Text record's text"), error);
        if (!decoded)
            return std::nullopt;
        text.text = *decoded;
    }
    return text;
}

NdefRecord UriRecord(const QString& uri) {
    return NdefRecord{NdefTnf::WellKnown, QByteArrayLiteral("U"), {}, UriPayload(uri)};
}

NdefRecord TextRecord(const QString& language, const QString& text) {
    return NdefRecord{NdefTnf::WellKnown, QByteArrayLiteral("T"), {}, TextPayload(language, text)};
}

NdefRecord MimeRecord(const QByteArray& type, const QByteArray& payload) {
    return NdefRecord{NdefTnf::Media, type, {}, payload};
}
