#include "iso15693/command_table.h"
#include "iso15693/field_check.h"
#include "iso15693/hex_text.h"
#include "iso15693/request_composition.h"
#include "iso15693/request_flags.h"

namespace {

constexpr int kBlockDigits = 8;
constexpr int kLastBlockNumber = 0xFF;

} // namespace

ComposedIso15693Request ComposeWriteMultipleBlocks(const Iso15693Request& settings) {
    const int lastIndex = ParseHexNumber(settings.blockCount).value_or(0);
    const int blocks = lastIndex + 1;
    const bool addressed = settings.addressOrOneSlot != 0;

    // Each entry is checked on its own, against an empty request.
    QStringList messages;
    QString dataAlone;
    CheckAndAppendHexField(dataAlone, kRequestCapacity, kBlockDigits * blocks, settings.data,
                           QStringLiteral("Data"), messages);
    if (addressed) {
        QString uidAlone;
        CheckAndAppendHexField(uidAlone, kRequestCapacity, 0, settings.uid, QStringLiteral("UID"),
                               messages);
    }

    // The first block number goes through the same check as in every other command. Block
    // numbers are one byte: a run past FF would send requests the tag cannot take, so nothing
    // is written.
    QString firstBlockAlone;
    const bool firstBlockSound =
        CheckAndAppendHexField(firstBlockAlone, kRequestCapacity,
                               RequestFieldLength(RequestField::kFirstBlock), settings.firstBlock,
                               RequestFieldName(RequestField::kFirstBlock), messages) == 0;
    const int firstBlock = ParseHexNumber(settings.firstBlock).value_or(0);
    if (firstBlockSound && firstBlock + lastIndex > kLastBlockNumber)
        messages.append(QStringLiteral("Block numbers past FF"));

    if (!messages.isEmpty())
        return RefusedIso15693Request(messages);

    const Iso15693CommandRow* writeSingle = FindIso15693Command(kWriteSingleBlock);
    const QString head =
        QString::fromLatin1(writeSingle->hostCommand) + UpperHexByte(RequestFlagsByte(settings)) +
        QString::fromLatin1(writeSingle->code) + (addressed ? settings.uid : QString());
    QStringList requests;
    // data is the whole entry byte-reversed, so the entry's first block lies at its end.
    for (int k = 0; k < blocks; ++k) {
        const QString blockData = settings.data.mid(kBlockDigits * (lastIndex - k), kBlockDigits);
        requests.append(head + UpperHexByte(firstBlock + k) + blockData);
    }
    return {requests, QStringList()};
}
