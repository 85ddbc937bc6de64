#include "finder_field.h"

namespace {

BoardScenario::Iso14443ACard CardA(const char* uid) {
    return {QByteArray::fromHex(uid)};
}

BoardScenario::Iso14443BCard CardB(const char* pupi, const char* applicationData) {
    return {QByteArray::fromHex(pupi), QByteArray::fromHex(applicationData),
            QByteArray::fromHex("718171")};
}

} // namespace

BoardScenario MixedField() {
    BoardScenario field;
    // The low nibble of a UID picks its slot of a 16-slot inventory: slots 8, 1 and 13.
    field.iso15693 = {BoardScenario::MakeTag(0xE007000012345678ull),
                      BoardScenario::MakeTag(0xE004010012AB34C1ull),
                      BoardScenario::MakeTag(0xE0160200C0FFEE0Dull)};
    field.iso14443a = {CardA("04A1B2C3"), CardA("04112233445566"), CardA("04112233445566778899")};
    field.iso14443b = {CardB("11223344", "00000000"), CardB("A1B2C3D4", "12345678")};
    return field;
}

QStringList MixedFieldIds15693() {
    // Slot order, most significant byte first.
    return {"E004010012AB34C1", "E007000012345678", "E0160200C0FFEE0D"};
}

QStringList MixedFieldIds14443A() {
    // The UID bytes of each cascade level followed by the XOR of the level's bytes (cascade tag
    // 88 included), worked out by hand.
    return {"04A1B2C3D4", "041122BF3344556644", "041122BF334455AA6677889900"};
}

QStringList MixedFieldIds14443B() {
    return {"11223344", "A1B2C3D4"};
}

QStringList StepPayloads15693() {
    return {"0CFF", "1000210102", "14060100"};
}

QStringList StepPayloads14443A() {
    return {"0AFF", "1000210109", "A001"};
}

QStringList StepPayloads14443B() {
    return {"0BFF", "100021010C", "B004"};
}

QString HostFrame(const QString& payload) {
    // Start byte, two length bytes (low first) and two header bytes, then the trailer 0000.
    const int bytes = int(payload.size()) / 2 + 7;
    return QString::asprintf("01%02X%02X0304", bytes & 0xFF, bytes >> 8) + payload +
           QStringLiteral("0000");
}

QString FrameLine(const QString& payload) {
    return QStringLiteral("--> ") + HostFrame(payload);
}

QStringList SentPayloads(const QStringList& logTexts) {
    QStringList payloads;
    for (const QString& text : logTexts) {
        if (text.startsWith(QStringLiteral("--> ")))
            payloads << text.mid(4 + 10, text.size() - 4 - 14);
    }
    return payloads;
}
