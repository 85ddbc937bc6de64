#include "iso15693/request_composition.h"

#include "iso15693/command_table.h"
#include "iso15693/field_check.h"
#include "iso15693/hex_text.h"
#include "iso15693/request_flags.h"

namespace {

// The entry a field takes its value from; null for one the settings leave out.
const QString* FieldValue(RequestField field, const Iso15693Request& settings) {
    switch (field) {
    case RequestField::kUidIfAddressed:
        return settings.addressOrOneSlot != 0 ? &settings.uid : nullptr;
    case RequestField::kAfiIfFlagged:
        return settings.selectOrAfi != 0 ? &settings.afi : nullptr;
    case RequestField::kNoMask:
        return nullptr;
    case RequestField::kFirstBlock:
        return &settings.firstBlock;
    case RequestField::kBlockCount:
        return &settings.blockCount;
    case RequestField::kData:
        return &settings.data;
    case RequestField::kAfi:
        return &settings.afi;
    case RequestField::kDsfid:
        return &settings.dsfid;
    }
    return nullptr;
}

} // namespace

ComposedIso15693Request RefusedIso15693Request(QStringList messages) {
    messages.append(QString::fromLatin1(kSendAborted));
    return {QStringList(), messages};
}

ComposedIso15693Request ComposeIso15693Request(int command, const Iso15693Request& settings) {
    const Iso15693CommandRow* row = FindIso15693Command(command);
    if (row == nullptr)
        return RefusedIso15693Request({});
    if (command == kWriteMultipleBlocks)
        return ComposeWriteMultipleBlocks(settings);

    QString request = QString::fromLatin1(row->hostCommand) +
                      UpperHexByte(RequestFlagsByte(settings)) + QString::fromLatin1(row->code);
    QStringList messages;
    // Every field is checked even after one failed, so the operator sees all that is wrong.
    for (int i = 0; i < row->fieldCount; ++i) {
        const RequestField field = row->fields[static_cast<std::size_t>(i)];
        if (field == RequestField::kNoMask) {
            request += QStringLiteral("00");
            continue;
        }
        if (const QString* value = FieldValue(field, settings))
            CheckAndAppendHexField(request, kRequestCapacity, RequestFieldLength(field), *value,
                                   RequestFieldName(field), messages);
    }
    if (!messages.isEmpty())
        return RefusedIso15693Request(messages);
    return {QStringList{request}, QStringList()};
}
