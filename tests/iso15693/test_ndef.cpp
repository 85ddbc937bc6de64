// NDEF messages and the Type 5 tag memory that holds them: parsing, the record meanings, the
// container and TLVs, and the order of a write.
#include "iso15693/ndef_message.h"
#include "iso15693/ndef_records.h"
#include "iso15693/type5_area.h"
#include "iso15693/type5_write_plan.h"

#include <QTest>

namespace {

// Hexadecimal with spaces for reading; fromHex skips them.
QByteArray Bytes(const char* hex) {
    return QByteArray::fromHex(hex);
}

// The records of a message, each as "kind: meaning", or "error: ..." .
QStringList Meanings(const QByteArray& message) {
    QString error;
    const std::optional<std::vector<NdefRecord>> records = ParseNdefMessage(message, &error);
    if (!records)
        return {QStringLiteral("error: ") + error};
    QStringList meanings;
    for (const NdefRecord& record : *records) {
        const std::optional<NdefRecordView> view = ViewNdefRecord(record, &error);
        if (!view)
            return {QStringLiteral("error: ") + error};
        QString meaning = view->tnf + QLatin1Char(' ') + view->type + QLatin1Char(' ') +
                          view->kind + QStringLiteral(": ");
        if (view->kind == QLatin1String("uri"))
            meaning += view->uri;
        else if (view->kind == QLatin1String("text"))
            meaning += view->text.language + QLatin1Char(' ') + view->text.encoding +
                       QLatin1Char(' ') + view->text.text;
        else if (view->kind == QLatin1String("smart-poster"))
            meaning += view->uri + QStringLiteral(" / ") + view->titles.value(0).text;
        else
            meaning += QString::fromLatin1(view->payload.toHex().toUpper());
        meanings << meaning;
    }
    return meanings;
}

QByteArray Memory(const char* hex, int size) {
    QByteArray memory = Bytes(hex);
    memory.resize(size, '\0');
    return memory;
}

} // namespace

class TestNdef : public QObject {
    Q_OBJECT

private slots:
    void parseMessage_data();
    void parseMessage();
    void builtMessagesParseBack_data();
    void builtMessagesParseBack();
    void uriTakesTheLongestPrefix();
    void readContainer_data();
    void readContainer();
    void makeContainer_data();
    void makeContainer();
    void scanTlvs_data();
    void scanTlvs();
    void writeSetsTheLengthLast_data();
    void writeSetsTheLengthLast();
    void writeRefusedWhenTheMessageDoesNotFit();
};

void TestNdef::parseMessage_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QStringList>("meanings");

    QTest::newRow("URI with https://www.")
        << Bytes("D1 01 0C 55 02 65 78 61 6D 70 6C 65 2E 63 6F 6D")
        << QStringList{"well-known U uri: https://www.example.com"};
    QTest::newRow("URI with tel:")
        << Bytes("D1 01 04 55 05 31 32 33") << QStringList{"well-known U uri: tel:123"};
    QTest::newRow("URI without prefix")
        << Bytes("D1 01 03 55 00 61 3A") << QStringList{"well-known U uri: a:"};
    QTest::newRow("Text in English, UTF-8") << Bytes("D1 01 08 54 02 65 6E 48 65 6C 6C 6F")
                                            << QStringList{"well-known T text: en UTF-8 Hello"};
    QTest::newRow("Text in German, UTF-8 beyond ASCII")
        << Bytes("D1 01 08 54 02 64 65 47 72 C3 BC 73")
        << QStringList{"well-known T text: de UTF-8 Grüs"};
    QTest::newRow("Text in UTF-16, big-endian without a mark")
        << Bytes("D1 01 07 54 82 66 72 00 4F 00 75")
        << QStringList{"well-known T text: fr UTF-16 Ou"};
    QTest::newRow("Text in UTF-16, little-endian mark")
        << Bytes("D1 01 09 54 82 66 72 FF FE 4F 00 75 00")
        << QStringList{"well-known T text: fr UTF-16 Ou"};
    QTest::newRow("MIME") << Bytes("D2 0A 03 74 65 78 74 2F 70 6C 61 69 6E 61 62 63")
                          << QStringList{"media text/plain mime: 616263"};
    QTest::newRow("several records, with an ID")
        << Bytes("99 01 04 01 55 49 03 61 2E 62   51 01 05 54 02 65 6E 68 69")
        << QStringList{"well-known U uri: http://a.b", "well-known T text: en UTF-8 hi"};
    QTest::newRow("Smart Poster with URI and title")
        << Bytes("D1 02 12 53 70   91 01 05 55 03 61 2E 62 63   51 01 05 54 02 65 6E 68 69")
        << QStringList{"well-known Sp smart-poster: http://a.bc / hi"};
    QTest::newRow("payload length in four bytes")
        << Bytes("C2 01 00 00 00 02 78 AB CD") << QStringList{"media x mime: ABCD"};
    QTest::newRow("chunked record joined")
        << Bytes("B2 01 01 78 AB   56 00 01 CD") << QStringList{"media x mime: ABCD"};
    QTest::newRow("empty record") << Bytes("D0 00 00") << QStringList{"empty  empty: "};

    QTest::newRow("empty message") << QByteArray() << QStringList{"error: the message is empty"};
    QTest::newRow("header cut short")
        << Bytes("D1 01")
        << QStringList{"error: record at byte 0: the message ends inside the "
                       "record header"};
    QTest::newRow("payload past the end")
        << Bytes("D1 01 0C 55 02 65")
        << QStringList{"error: record at byte 0: its lengths (type 1, ID 0, payload 12) run past "
                       "the message's end"};
    QTest::newRow("first record without MB")
        << Bytes("51 01 01 55 00")
        << QStringList{"error: record at byte 0: the first record lacks the begin flag (MB)"};
    QTest::newRow("no record ends the message")
        << Bytes("91 01 01 55 00")
        << QStringList{"error: the message ends at byte 5 without a last record (ME)"};
    QTest::newRow("MB again")
        << Bytes("91 01 01 55 00   D1 01 01 55 00")
        << QStringList{"error: record at byte 5: a begin flag (MB) after the first record"};
    QTest::newRow("bytes after the last record")
        << Bytes("D1 01 01 55 00 00")
        << QStringList{"error: 1 bytes follow the last record (ME) at byte 5"};
    QTest::newRow("reserved TNF") << Bytes("D7 01 00 55")
                                  << QStringList{"error: record at byte 0: its type name format 7 "
                                                 "is reserved"};
    QTest::newRow("well-known without a type")
        << Bytes("D1 00 00")
        << QStringList{"error: record at byte 0: a record of type name format 1 without a type"};
    QTest::newRow("chunk that ends the message")
        << Bytes("F2 01 01 78 AB")
        << QStringList{"error: record at byte 0: the last record (ME) is a chunk that others "
                       "should follow"};
    QTest::newRow("reserved URI code") << Bytes("D1 01 02 55 24 61")
                                       << QStringList{"error: URI identifier code 0x24 is "
                                                      "reserved"};
    QTest::newRow("URI not UTF-8")
        << Bytes("D1 01 02 55 00 FF") << QStringList{"error: the URI is not UTF-8"};
    QTest::newRow("Text language past its payload")
        << Bytes("D1 01 03 54 05 65 6E")
        << QStringList{"error: Text record whose language code (5 bytes) does not fit its "
                       "payload of 3 bytes"};
    QTest::newRow("Smart Poster without URI")
        << Bytes("D1 02 09 53 70   D1 01 05 54 02 65 6E 68 69")
        << QStringList{"error: Smart Poster without a URI"};
}

void TestNdef::parseMessage() {
    QFETCH(QByteArray, message);
    QFETCH(QStringList, meanings);
    QCOMPARE(Meanings(message), meanings);
}

void TestNdef::builtMessagesParseBack_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QStringList>("meanings");
    QTest::newRow("URI") << BuildNdefMessage({UriRecord("https://talven.example/a?b=c")})
                         << QStringList{"well-known U uri: https://talven.example/a?b=c"};
    QTest::newRow("Text") << BuildNdefMessage({TextRecord("de-CH", "Grüezi")})
                          << QStringList{"well-known T text: de-CH UTF-8 Grüezi"};
    QTest::newRow("MIME of 300 bytes, long form")
        << BuildNdefMessage({MimeRecord("a/b", QByteArray(300, '\x5A'))})
        << QStringList{"media a/b mime: " + QString(600, QLatin1Char('5')).replace("55", "5A")};
    QTest::newRow("two records") << BuildNdefMessage({UriRecord("tel:1"), TextRecord("en", "x")})
                                 << QStringList{"well-known U uri: tel:1",
                                                "well-known T text: en UTF-8 x"};
}

void TestNdef::builtMessagesParseBack() {
    QFETCH(QByteArray, message);
    QFETCH(QStringList, meanings);
    QCOMPARE(Meanings(message), meanings);
}

void TestNdef::uriTakesTheLongestPrefix() {
    QCOMPARE(UriPayload("https://www.a.b"), Bytes("02") + "a.b");
    QCOMPARE(UriPayload("https://a.b"), Bytes("04") + "a.b");
    QCOMPARE(UriPayload("urn:epc:id:x"), Bytes("1E") + "x");
    QCOMPARE(UriPayload("geo:1,2"), Bytes("00") + "geo:1,2");
}

void TestNdef::readContainer_data() {
    QTest::addColumn<QByteArray>("memory");
    QTest::addColumn<int>("size"); // 0: no container
    QTest::addColumn<int>("areaBytes");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("error");
    QTest::newRow("4-byte form") << Bytes("E1 40 0E 01 03 00 FE 00") << 4 << 112 << true << "";
    QTest::newRow("8-byte form") << Bytes("E2 40 00 01 00 00 01 FF") << 8 << 4088 << true << "";
    QTest::newRow("read-only") << Bytes("E1 43 0E 01 03 00 FE 00") << 4 << 112 << false << "";
    QTest::newRow("version 1.1") << Bytes("E1 50 01 00 00 00 00 00") << 4 << 8 << true << "";
    QTest::newRow("no container") << Bytes("01 02 03 04 05 06 07 08") << 0 << 0 << false
                                  << "block 0 holds no capability container (byte 0 is 01, "
                                     "not E1 or E2)";
    QTest::newRow("version 2.0") << Bytes("E1 80 0E 00 00 00 00 00") << 0 << 0 << false
                                 << "the capability container is of version 2.0; this tool "
                                    "reads version 1.x";
}

void TestNdef::readContainer() {
    QFETCH(QByteArray, memory);
    QFETCH(int, size);
    QFETCH(int, areaBytes);
    QFETCH(bool, writable);
    QFETCH(QString, error);
    QString why;
    const std::optional<Type5Container> container = ReadContainer(memory, &why);
    QCOMPARE(why, error);
    QCOMPARE(container.has_value(), size != 0);
    if (!container)
        return;
    QCOMPARE(container->size, size);
    QCOMPARE(container->areaBytes, areaBytes);
    QCOMPARE(container->Writable(), writable);
}

void TestNdef::makeContainer_data() {
    QTest::addColumn<int>("memoryBytes");
    QTest::addColumn<QByteArray>("container");
    QTest::newRow("ICODE SLI, 112 bytes") << 112 << Bytes("E1 40 0D 00");
    QTest::newRow("largest 4-byte form") << 2044 << Bytes("E1 40 FF 00");
    QTest::newRow("8-byte form above") << 2048 << Bytes("E1 40 00 00 00 00 00 FF");
    QTest::newRow("8 KiB") << 8192 << Bytes("E1 40 00 00 00 00 03 FF");
}

void TestNdef::makeContainer() {
    QFETCH(int, memoryBytes);
    QFETCH(QByteArray, container);
    QCOMPARE(MakeContainer(memoryBytes), container);
    QString error;
    const std::optional<Type5Container> read = ReadContainer(container, &error);
    QVERIFY2(read, qPrintable(error));
    QVERIFY(read->size + read->areaBytes <= memoryBytes);
}

void TestNdef::scanTlvs_data() {
    QTest::addColumn<QByteArray>("memory");
    QTest::addColumn<int>("areaEnd");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("at");     // NDEF TLV start, bytes needed or free place
    QTest::addColumn<int>("length"); // for Found
    QTest::addColumn<QString>("error");
    const int found = int(TlvScan::State::Found);
    const int needMore = int(TlvScan::State::NeedMore);
    const int noNdef = int(TlvScan::State::NoNdef);
    const int broken = int(TlvScan::State::Broken);

    QTest::newRow("right after the container")
        << Bytes("E1 40 0E 01 03 05 D1 01 01 55 00 FE") << 112 << found << 4 << 5 << "";
    QTest::newRow("after NULL, lock control and proprietary TLVs")
        << Bytes("E1 40 0E 01 00 01 03 A0 10 44 FD 01 AA 03 00 FE") << 112 << found << 13 << 0
        << "";
    QTest::newRow("three-byte length")
        << Bytes("E1 40 0E 01 03 FF 01 2C") << 400 << found << 4 << 300 << "";
    QTest::newRow("three-byte length still to read")
        << Bytes("E1 40 0E 01 03 FF") << 400 << needMore << 8 << 0 << "";
    QTest::newRow("past a skipped TLV still to read")
        << Bytes("E1 40 0E 01 FD 06 00 00") << 112 << needMore << 13 << 0 << "";
    QTest::newRow("terminator first")
        << Bytes("E1 40 0E 01 00 FE") << 112 << noNdef << 5 << 0 << "";
    QTest::newRow("message past the area")
        << Bytes("E1 40 02 01 03 20 D1") << 20 << broken << 0 << 0
        << "TLV 03 at byte 4: its length of 32 bytes runs past the area's end at byte 20";
    QTest::newRow("length field past the area")
        << Bytes("E1 40 01 01 00 00 00 03") << 8 << broken << 0 << 0
        << "TLV 03 at byte 7: its length runs past the area's end at byte 8";
}

void TestNdef::scanTlvs() {
    QFETCH(QByteArray, memory);
    QFETCH(int, areaEnd);
    QFETCH(int, state);
    QFETCH(int, at);
    QFETCH(int, length);
    QFETCH(QString, error);
    QString why;
    const std::optional<Type5Container> container = ReadContainer(memory, &why);
    QVERIFY2(container, qPrintable(why));
    const TlvScan scan = ScanTlvs(memory, *container, areaEnd);
    QCOMPARE(int(scan.state), state);
    QCOMPARE(scan.error, error);
    switch (scan.state) {
    case TlvScan::State::Found:
        QCOMPARE(scan.ndef.start, at);
        QCOMPARE(scan.ndef.length, length);
        break;
    case TlvScan::State::NeedMore:
        QCOMPARE(scan.needBytes, at);
        break;
    case TlvScan::State::NoNdef:
        QCOMPARE(scan.freeAt, at);
        break;
    case TlvScan::State::Broken:
        break;
    }
}

void TestNdef::writeSetsTheLengthLast_data() {
    QTest::addColumn<QByteArray>("memory");
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<int>("tlvStart");
    QTest::addColumn<QByteArray>("container");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QList<int>>("order"); // blocks in the order written

    const QByteArray oldMessage = Memory("E1 40 0E 01 03 09 D1 01 05 55 03 61 2E 62 63 FE", 112);
    const QByteArray shortMessage = BuildNdefMessage({UriRecord("http://x")});
    const QByteArray longMessage = BuildNdefMessage({MimeRecord("a/b", QByteArray(300, 'z'))});
    QTest::newRow("blocks of 4, over an old message")
        << oldMessage << 4 << 4 << QByteArray() << BuildNdefMessage({TextRecord("en", "hello")})
        << QList<int>{1, 2, 3, 4, 1};
    QTest::newRow("blocks of 8") << oldMessage << 8 << 4 << QByteArray() << shortMessage
                                 << QList<int>{0, 1, 0};
    QTest::newRow("three-byte length over two blocks")
        << Memory("E1 40 FF 01 00 00", 1024) << 4 << 6 << QByteArray() << longMessage << [] {
               QList<int> order{1, 2};
               for (int block = 3; block <= 79; ++block)
                   order << block;
               return order << 1 << 2;
           }();
    QTest::newRow("new container, length zero before it")
        << Memory("01 02 03 04 05 06 07 08", 112) << 4 << 4 << MakeContainer(112) << shortMessage
        << QList<int>{1, 0, 2, 3, 1};
    QTest::newRow("erase: the length block alone, already zero")
        << oldMessage << 4 << 4 << QByteArray() << QByteArray() << QList<int>{1};
}

// The length field is written zero first and gets its value last, so that a reader in between
// finds no message rather than part of one; the memory after the plan holds the message.
void TestNdef::writeSetsTheLengthLast() {
    QFETCH(QByteArray, memory);
    QFETCH(int, blockSize);
    QFETCH(int, tlvStart);
    QFETCH(QByteArray, container);
    QFETCH(QByteArray, message);
    QFETCH(QList<int>, order);

    NdefWriteTarget target{memory, blockSize, tlvStart, int(memory.size()), container};
    QString error;
    const std::optional<NdefWritePlan> plan = PlanNdefWrite(target, message, &error);
    QVERIFY2(plan, qPrintable(error));
    QList<int> written;
    QByteArray after = memory;
    for (const BlockWrite& write : plan->writes) {
        written << write.block;
        QCOMPARE(write.bytes.size(), blockSize);
        after.replace(write.block * blockSize, blockSize, write.bytes);
        // Between any two writes a reader sees the new message whole or no message.
        QString why;
        const std::optional<Type5Container> seen = ReadContainer(after, &why);
        if (!seen)
            continue;
        const TlvScan scan = ScanTlvs(after, *seen, int(after.size()));
        if (scan.state != TlvScan::State::Found || scan.ndef.length == 0)
            continue;
        QCOMPARE(after.mid(scan.ndef.ValueStart(), scan.ndef.length), message);
        QCOMPARE(&write, &plan->writes.back());
    }
    QCOMPARE(written, order);
    QCOMPARE(after.left(plan->image.size()), plan->image);

    // The first write sets the length to zero.
    const BlockWrite& first = plan->writes.front();
    QByteArray zero = memory;
    zero.replace(first.block * blockSize, blockSize, first.bytes);
    const int lengthAt = tlvStart + (message.size() > 0xFE ? 2 : 1);
    QCOMPARE(int(zero.at(lengthAt)), 0);
    QString why;
    const std::optional<Type5Container> final = ReadContainer(after, &why);
    QVERIFY2(final, qPrintable(why));
    const TlvScan scan = ScanTlvs(after, *final, int(after.size()));
    QCOMPARE(int(scan.state), int(TlvScan::State::Found));
    QCOMPARE(after.mid(scan.ndef.ValueStart(), scan.ndef.length), message);
    const int terminator = scan.ndef.End();
    QCOMPARE(quint8(after.at(terminator)), quint8(kTerminatorTlvType));
}

void TestNdef::writeRefusedWhenTheMessageDoesNotFit() {
    const QByteArray memory = Memory("E1 40 02 00 03 00 FE", 20);
    NdefWriteTarget target{memory, 4, 4, 20, QByteArray()};
    QString error;
    // 16 bytes of area hold a TLV header of 2 and a message of 14; no room is left for the
    // terminator, which then goes.
    const QByteArray fits = BuildNdefMessage({MimeRecord("a/b", QByteArray(8, 'x'))});
    QCOMPARE(fits.size(), 14);
    const std::optional<NdefWritePlan> plan = PlanNdefWrite(target, fits, &error);
    QVERIFY2(plan, qPrintable(error));
    QCOMPARE(plan->image.mid(4), Bytes("03 0E") + fits);

    const QByteArray tooLong = BuildNdefMessage({MimeRecord("a/b", QByteArray(9, 'x'))});
    QVERIFY(!PlanNdefWrite(target, tooLong, &error));
    QCOMPARE(error, "the message of 15 bytes does not fit: the tag has room for 14 bytes from "
                    "byte 4");
}

QTEST_GUILESS_MAIN(TestNdef)
#include "test_ndef.moc"
