#pragma once

#include <QString>

#include <optional>

// What a Get System Information reply shows: the tag's UID (most significant byte first) and its
// DSFID, AFI, number-of-blocks and block-size bytes, each as two lower-case hexadecimal
// characters, as the tag sent them. A field the tag left out is empty: there is no value to show.
struct SystemInfoResult {
    QString uid;
    QString dsfid;
    QString afi;
    QString blockCount;
    QString blockSize;
};

// Reads the first group of the reply by its information flags: after the UID come the DSFID
// (flag 01), the AFI (02), the memory size as number of blocks and block size (04) and the IC
// reference (08), each only when its flag is set; the other flag bits are not looked at.
// Nothing for an empty slot, a collision, a group that ends before its two flag bytes, or a
// token shorter than the UID and the fields its flags announce (an error reply is one).
// Characters after the announced fields are passed over.
std::optional<SystemInfoResult> ReadSystemInfoReply(const QString& reply);

// The message for a reply UID that is not the page's UID, compared character by character,
// when the request was addressed; empty otherwise.
QString SystemInfoUidMismatch(const SystemInfoResult& info, const QString& pageUid, int addressed);

// ReadSystemInfoReply with the UID check reported through the traffic log:
// system_info_report.h.
