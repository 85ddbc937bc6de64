#include "iso15693/command_table.h"
#include "iso15693/field_check.h"
#include "iso15693/hex_text.h"
#include "iso15693/request_composition.h"
#include "iso15693/request_flags.h"

namespace {

// ISO 15693 blocks hold 1 to 32 bytes.
constexpr int kLongestBlockDigits = 64;

} // namespace

ComposedIso15693Request ComposeWriteSingleBlockAnySize(const Iso15693Request& settings) {
    const Iso15693CommandRow* row = FindIso15693Command(kWriteSingleBlock);
    QString request = QString::fromLatin1(row->hostCommand) +
                      UpperHexByte(RequestFlagsByte(settings)) + QString::fromLatin1(row->code);
    QStringList messages;
    if (settings.addressOrOneSlot != 0)
        CheckAndAppendHexField(request, kRequestCapacity, 0, settings.uid,
                               RequestFieldName(RequestField::kUidIfAddressed), messages);
    CheckAndAppendHexField(request, kRequestCapacity, RequestFieldLength(RequestField::kFirstBlock),
                           settings.firstBlock, RequestFieldName(RequestField::kFirstBlock),
                           messages);
    // The data goes as given, whatever the tag's block size: a tag refuses a length it does not
    // take with its own error.
    const QString dataName = RequestFieldName(RequestField::kData);
    if (settings.data.size() > kLongestBlockDigits)
        messages.append(QStringLiteral("Long %1").arg(dataName));
    CheckAndAppendHexField(request, kRequestCapacity, 0, settings.data, dataName, messages);
    if (!messages.isEmpty())
        return RefusedIso15693Request(messages);
    return {QStringList{request}, QStringList()};
}
