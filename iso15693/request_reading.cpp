#include "iso15693/request_reading.h"

#include "iso15693/command_table.h"
#include "iso15693/hex_text.h"
#include "iso15693/iso15693_request.h"

#include <QStringList>

#include <array>

namespace {

// ISO/IEC 15693-3 request flags.
constexpr int kReadInventoryFlag = 0x04;
constexpr int kReadSelectOrAfiFlag = 0x10;
constexpr int kReadAddressOrSlotsFlag = 0x20;
constexpr qsizetype kReadUidDigits = 16;

constexpr std::array<const char*, kIso15693CommandCount> kNames{
    "Inventory",
    "Read Single Block",
    "Write Single Block",
    "Lock Block",
    "Read Multiple Blocks",
    "Write Multiple Blocks",
    "Stay Quiet",
    "Select",
    "Reset to Ready",
    "Write AFI",
    "Lock AFI",
    "Write DSFID",
    "Lock DSFID",
    "Get System Info",
    "Get Mult.Blk.Sel Status",
};

// The first row for the host command and code: Write Single Block before Write Multiple
// Blocks, which goes out as Write Single Blocks.
int CommandOf(const QString& host, const QString& code) {
    for (int command = 0; command < kIso15693CommandCount; ++command) {
        const Iso15693CommandRow* row = FindIso15693Command(command);
        if (host == QLatin1String(row->hostCommand) &&
            code.compare(QLatin1String(row->code), Qt::CaseInsensitive) == 0)
            return command;
    }
    return -1;
}

// Takes length characters from pos (the rest when length is 0); false when too few are left.
bool Take(const QString& payload, qsizetype& pos, qsizetype length, QString& out) {
    if (length == 0)
        length = payload.size() - pos;
    if (length <= 0 || pos + length > payload.size())
        return false;
    out = payload.mid(pos, length);
    pos += length;
    return true;
}

} // namespace

std::optional<ReadRequest> ReadIso15693Request(const QString& payload) {
    const QString host = payload.left(2);
    if (host != QLatin1String("14") && host != QLatin1String("18"))
        return std::nullopt;
    const std::optional<int> flags = ParseHexNumber(payload.mid(2, 2));
    if (!flags || payload.size() < 6)
        return std::nullopt;
    ReadRequest request;
    request.flags = *flags;
    request.code = payload.mid(4, 2).toUpper();
    request.command = CommandOf(host, request.code);
    const Iso15693CommandRow* row = FindIso15693Command(request.command);
    if (row == nullptr) {
        request.problem = QStringLiteral("no command %1 in the table").arg(request.code);
        return request;
    }
    const bool inventory = (request.flags & kReadInventoryFlag) != 0;
    qsizetype pos = 6;
    for (int i = 0; i < row->fieldCount && request.problem.isEmpty(); ++i) {
        const RequestField field = row->fields[static_cast<std::size_t>(i)];
        QString value;
        const int length = RequestFieldLength(field);
        switch (field) {
        case RequestField::kUidIfAddressed:
            if (inventory || (request.flags & kReadAddressOrSlotsFlag) == 0)
                continue;
            if (!Take(payload, pos, kReadUidDigits, value))
                break;
            request.uid = ReverseHexBytes(value);
            continue;
        case RequestField::kAfiIfFlagged:
            if ((request.flags & kReadSelectOrAfiFlag) == 0)
                continue;
            if (!Take(payload, pos, length, request.afi))
                break;
            continue;
        case RequestField::kNoMask:
            if (!Take(payload, pos, 2, value))
                break;
            continue;
        case RequestField::kFirstBlock:
            if (!Take(payload, pos, length, request.firstBlock))
                break;
            continue;
        case RequestField::kBlockCount:
            if (!Take(payload, pos, length, request.blockCount))
                break;
            continue;
        case RequestField::kData:
            // Any size: tags with other blocks than 4 bytes take theirs.
            if (!Take(payload, pos, 0, value))
                break;
            request.data = ReverseHexBytes(value);
            continue;
        case RequestField::kAfi:
            if (!Take(payload, pos, length, request.afi))
                break;
            continue;
        case RequestField::kDsfid:
            if (!Take(payload, pos, length, request.dsfid))
                break;
            continue;
        }
        request.problem = QStringLiteral("the request ends before its %1")
                              .arg(field == RequestField::kNoMask ? QStringLiteral("mask length")
                                                                  : RequestFieldName(field));
    }
    if (request.problem.isEmpty() && pos < payload.size())
        request.problem =
            QStringLiteral("%1 characters more than the command takes").arg(payload.size() - pos);
    return request;
}

QString Iso15693CommandName(int command) {
    if (command < 0 || command >= kIso15693CommandCount)
        return QString();
    return QString::fromLatin1(kNames[static_cast<std::size_t>(command)]);
}

QString DescribeRequestFlags(int flags) {
    const bool inventory = (flags & kReadInventoryFlag) != 0;
    struct Bit {
        int mask;
        const char* name;
    };
    const Bit bits[] = {
        {0x80, "bit 8 (reserved)"},
        {0x40, "option"},
        {0x20, inventory ? "one slot" : "addressed"},
        {0x10, inventory ? "AFI" : "select"},
        {0x08, "protocol extension"},
        {0x04, "inventory"},
        {0x02, "high data rate"},
        {0x01, "two sub-carriers"},
    };
    QStringList names;
    for (const Bit& bit : bits) {
        if ((flags & bit.mask) != 0)
            names.append(QString::fromLatin1(bit.name));
    }
    return names.isEmpty() ? QStringLiteral("none") : names.join(QStringLiteral(", "));
}
