#include "finder/reply_scan.h"

#include "iso15693/hex_text.h"

void ScanReplyTokens(const QString& reply, const ProtocolRule& rule, IdList& ids,
                     const NoteSink& notes) {
    qsizetype pos = 0;
    for (int brackets = 0; brackets < kMaxScannedBrackets; ++brackets) {
        const qsizetype open = reply.indexOf(QLatin1Char('['), pos);
        if (open < 0)
            return;
        pos = open + 1;

        // Empty slots and collisions carry no ID. A '[' at the very end still opens a token:
        // its field is empty and the rule sees it.
        if (pos < reply.size()) {
            const QChar first = reply.at(pos);
            if (first == QLatin1Char(']') || first == QLatin1Char('z') || first == QLatin1Char('Z'))
                continue;
        }

        QString field;
        if (ReadHexToken(reply, pos, field) != 0)
            continue;

        const FieldVerdict verdict = rule(field);
        if (!verdict.note.isEmpty() && notes)
            notes(verdict.note);
        if (verdict.id) {
            ids.Append(*verdict.id);
            if (ids.IsFull())
                return;
        }
    }
}
