#pragma once

#include "ndef_message.h"

#include <QList>
#include <QString>

#include <optional>

// The NFC Forum record types a person reads off a tag: URI (URI record type definition, with its
// prefix table), Text (Text record type definition), Smart Poster, and media-type records.

// What a record means. kind is "uri", "text", "smart-poster", "mime", "empty" or "other".
struct NdefText {
    QString language; // an IANA language code, e.g. "en"
    QString encoding; // "UTF-8" or "UTF-16"
    QString text;
};

struct NdefRecordView {
    QString tnf;  // TnfName
    QString type; // as the record has it, e.g. "U", "text/plain"
    QByteArray id;
    QString kind;
    QString uri;            // uri, smart-poster
    NdefText text;          // text
    QList<NdefText> titles; // smart-poster
    QByteArray payload;     // every record, as it stands
};

// The record's meaning; nothing, with what is wrong, for a URI, Text or Smart Poster record whose
// payload does not follow its type definition.
std::optional<NdefRecordView> ViewNdefRecord(const NdefRecord& record, QString* error);

// The payload of a URI record: the longest prefix of the table that starts the URI becomes its
// code, the rest is UTF-8.
QByteArray UriPayload(const QString& uri);
// The URI a URI record's payload stands for; nothing for a code the table reserves.
std::optional<QString> UriOfPayload(const QByteArray& payload, QString* error);

// The payload of a Text record in UTF-8 with the language code (1 to 63 ASCII characters).
QByteArray TextPayload(const QString& language, const QString& text);
std::optional<NdefText> TextOfPayload(const QByteArray& payload, QString* error);

// The records for a message of one URI, one text or one media-type payload.
NdefRecord UriRecord(const QString& uri);
NdefRecord TextRecord(const QString& language, const QString& text);
NdefRecord MimeRecord(const QByteArray& type, const QByteArray& payload);
