#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// NDEF messages as the NFC Forum Data Exchange Format lays them out: records of a header byte
// (MB, ME, CF, SR, IL, TNF), the type, payload and ID lengths, then type, ID and payload.

// The Type Name Format of a record.
enum class NdefTnf {
    Empty = 0,
    WellKnown = 1, // NFC Forum record type definitions ("U", "T", "Sp")
    Media = 2,     // an RFC 2046 media type
    AbsoluteUri = 3,
    External = 4,
    Unknown = 5,
    Unchanged = 6, // only in the middle and last chunks of a chunked record
    Reserved = 7,
};

struct NdefRecord {
    NdefTnf tnf = NdefTnf::Empty;
    QByteArray type;
    QByteArray id;
    QByteArray payload;

    bool operator==(const NdefRecord&) const = default;
};

// "empty", "well-known", "media", "absolute-uri", "external", "unknown", "unchanged", "reserved".
QString TnfName(NdefTnf tnf);

// The records of a whole message, chunked records joined into one. Nothing, with what is wrong
// and at which byte of the message, for anything that is not exactly one well-formed message.
std::optional<std::vector<NdefRecord>> ParseNdefMessage(const QByteArray& message, QString* error);

// The message of the records, each in its short form where its payload allows (SR), none chunked.
QByteArray BuildNdefMessage(const std::vector<NdefRecord>& records);
