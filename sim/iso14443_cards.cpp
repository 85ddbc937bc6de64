#include "iso14443_cards.h"

#include "hex_text.h"

namespace sim {

namespace {

constexpr char kCascadeTag = static_cast<char>(0x88);
constexpr char kAtqbStart = 0x50;

// The check byte of a cascade level is the XOR of the four bytes sent in it, cascade tag included.
char CheckByte(QByteArrayView levelBytes) {
    char bcc = 0;
    for (char b : levelBytes) {
        bcc = static_cast<char>(bcc ^ b);
    }
    return bcc;
}

} // namespace

QByteArray CascadeLevels(const QByteArray& uid) {
    QByteArray levels;
    qsizetype pos = 0;
    // Every level but the last carries the cascade tag and three UID bytes.
    while (uid.size() - pos > 4) {
        const QByteArray sent = kCascadeTag + uid.mid(pos, 3);
        levels += uid.mid(pos, 3);
        levels += CheckByte(sent);
        pos += 3;
    }
    const QByteArray last = uid.mid(pos);
    levels += last;
    levels += CheckByte(last);
    return levels;
}

QByteArray AnticollisionReply(const std::vector<BoardScenario::Iso14443ACard>& cards) {
    if (cards.empty()) {
        return "[]";
    }
    QByteArray reply;
    for (const auto& card : cards) {
        reply += '[' + ToHex(CascadeLevels(card.uid)) + ']';
    }
    return reply;
}

QByteArray RequestBReply(const std::vector<BoardScenario::Iso14443BCard>& cards) {
    if (cards.empty()) {
        return "[]";
    }
    QByteArray reply;
    for (const auto& card : cards) {
        const QByteArray atqb = kAtqbStart + card.pupi + card.applicationData + card.protocolInfo;
        reply += '[' + ToHex(atqb) + ']';
    }
    return reply;
}

} // namespace sim
