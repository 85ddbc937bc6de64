#include "fuzz_scan.h"

#include "finder/reply_scan.h"
#include "finder/tag_id_rules.h"
#include "iso15693/hex_text.h"

#include <QStringList>
#include <QtGlobal>

namespace {

bool IsHexDigits(const QString& text) {
    for (const QChar c : text) {
        const bool hex = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                         (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
                         (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
        if (!hex)
            return false;
    }
    return true;
}

// Scans reply with rule and checks the list against what any scan may give: at most 32 IDs,
// no more than the reply has brackets, each ID of an accepted length made of hex digits and
// found in the reply (transformed back by toReply) right after a '['.
void CheckScan(const QString& reply, const ProtocolRule& rule, const char* name,
               const QList<qsizetype>& idLengths, QString (*toReply)(const QString& id),
               QStringList& notes) {
    IdList ids;
    ScanReplyTokens(reply, rule, ids, [&](const QString& line) { notes.append(line); });

    if (ids.Count() > IdList::kMaxIds || ids.Count() > reply.count(QLatin1Char('[')))
        qFatal("%s: %d IDs from a reply of %lld brackets", name, ids.Count(),
               qlonglong(reply.count(QLatin1Char('['))));
    for (const QString& id : ids.Ids()) {
        if (!idLengths.contains(id.size()) || !IsHexDigits(id))
            qFatal("%s: bad ID \"%s\"", name, qPrintable(id));
        if (!reply.contains(QLatin1Char('[') + toReply(id)))
            qFatal("%s: ID \"%s\" is not in the reply", name, qPrintable(id));
    }
}

QString AsReceived(const QString& id) {
    return id;
}

QString Reversed(const QString& id) {
    return ReverseHexBytes(id);
}

QString AfterAtqbStart(const QString& pupi) {
    return QStringLiteral("50") + pupi;
}

} // namespace

void FuzzReplyScan(const QString& reply) {
    QStringList notes;
    CheckScan(reply, Iso15693IdRule, "ISO 15693", {16}, Reversed, notes);
    CheckScan(reply, Iso14443AIdRule, "ISO 14443A", {10, 18, 26}, AsReceived, notes);
    if (!notes.isEmpty())
        qFatal("ISO 15693 or ISO 14443A rule wrote a note");
    CheckScan(reply, Iso14443BIdRule, "ISO 14443B", {8}, AfterAtqbStart, notes);
    if (notes.size() > kMaxScannedBrackets)
        qFatal("ISO 14443B: %lld notes", qlonglong(notes.size()));
    for (const QString& line : notes) {
        if (line != QLatin1String(kShortReplyNote))
            qFatal("ISO 14443B: unexpected note \"%s\"", qPrintable(line));
    }
}
