#include "iso15693/inventory_decoder.h"

#include "iso15693/hex_text.h"
#include "iso15693/iso15693_state.h"

#include <array>

QStringList g_inventoryUids;

namespace {
const LibraryGlobals kInventoryGlobals{
    StateOf(kIso15693Library, "g_inventoryUids", g_inventoryUids)};
} // namespace

namespace {

constexpr qsizetype kMaxUidDigits = 16;
constexpr qsizetype kSignalDigits = 2;
constexpr int kSlotsPerRound = 16;

bool IsCollisionMark(QChar c) {
    return c == QLatin1Char('z') || c == QLatin1Char('Z');
}

// Slots 0 to 15 of the first round carry no letter and the next five rounds A to E; there are
// no letters left for the last two rounds, so their labels repeat the first round's.
QString SlotLabel(int slot) {
    static constexpr std::array<const char*, kMaxInventoryGroups / kSlotsPerRound> kRoundLetters{
        "", "A", "B", "C", "D", "E", "", ""};
    return QString::number(slot % kSlotsPerRound) +
           QString::fromLatin1(kRoundLetters[static_cast<std::size_t>(slot / kSlotsPerRound)]);
}

// Reads one group whose '[' lies just before pos; leaves pos where the group's reading ended.
void ReadSlotGroup(const QString& reply, qsizetype& pos, int slot, InventoryResult& result) {
    QString uid;
    if (pos < reply.size() && reply.at(pos) == QLatin1Char(']'))
        return;
    if (pos < reply.size() && IsCollisionMark(reply.at(pos))) {
        ++pos;
    } else {
        QString token;
        if (ReadHexToken(reply, pos, token) != 0)
            return;
        if (token.size() % 2 != 0 || token.size() > kMaxUidDigits)
            return;
        if (!token.isEmpty()) {
            uid = ReverseHexBytes(token);
            result.uids.append(uid);
        }
    }

    if (pos >= reply.size() || reply.at(pos) != QLatin1Char(','))
        return;
    ++pos;
    QString signalToken;
    if (ReadHexToken(reply, pos, signalToken) != 0)
        return;
    // The levels are the low bits of the token's value, which its last byte holds however long
    // the token is, so the tag listed above keeps its row.
    const int signal = ParseHexNumber(signalToken.right(kSignalDigits)).value_or(0);
    const int m = (signal >> 3) & 0x7;
    const int a = signal & 0x7;
    if (m == 0 && a == 0 && uid.isEmpty())
        return;
    result.rows.append({SlotLabel(slot), uid, QString::number(m), QString::number(a)});
}

} // namespace

InventoryResult DecodeInventory(const QString& reply) {
    InventoryResult result;
    qsizetype pos = 0;
    for (int slot = 0; slot < kMaxInventoryGroups; ++slot) {
        const qsizetype open = reply.indexOf(QLatin1Char('['), pos);
        if (open < 0)
            break;
        pos = open + 1;
        ReadSlotGroup(reply, pos, slot, result);
        if (result.uids.size() >= kMaxInventoryUids)
            break;
    }
    g_inventoryUids = result.uids;
    return result;
}
