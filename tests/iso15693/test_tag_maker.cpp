// The maker and chip family read from a UID, and the table they come from.
#include "iso15693/tag_maker.h"

#include <QSet>
#include <QTest>

class TestTagMaker : public QObject {
    Q_OBJECT

private slots:
    void makerOfUid_data();
    void makerOfUid();
    void tableHasOneNamePerCode();
};

void TestTagMaker::makerOfUid_data() {
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");

    // NXP: the IC type byte, then the type indicator bits of its fourth byte from the top.
    QTest::newRow("ICODE SLI") << "E004010012AB34C1"
                               << "NXP Semiconductors ICODE SLI" << 0x04;
    QTest::newRow("ICODE SLIX") << "E004015012AB34C1"
                                << "NXP Semiconductors ICODE SLIX" << 0x04;
    QTest::newRow("ICODE SLIX2") << "E00401080A0B0C0D"
                                 << "NXP Semiconductors ICODE SLIX2" << 0x04;
    QTest::newRow("ICODE DNA") << "E0040118FFFFFFFF"
                               << "NXP Semiconductors ICODE DNA or NTAG 5" << 0x04;
    QTest::newRow("ICODE SLIX-S") << "E00402100A0B0C0D"
                                  << "NXP Semiconductors ICODE SLIX-S" << 0x04;
    QTest::newRow("ICODE SLI-L") << "E00403000A0B0C0D"
                                 << "NXP Semiconductors ICODE SLI-L" << 0x04;
    QTest::newRow("NXP, another IC type") << "E0042A0000000001"
                                          << "NXP Semiconductors" << 0x04;
    // Texas Instruments: the upper seven bits of the byte after the code.
    QTest::newRow("Tag-it HF-I Plus inlay") << "E007000012345678"
                                            << "Texas Instruments Tag-it HF-I Plus (inlay)" << 0x07;
    QTest::newRow("Tag-it HF-I Plus chip") << "E007812345678901"
                                           << "Texas Instruments Tag-it HF-I Plus (chip)" << 0x07;
    QTest::newRow("Tag-it HF-I Standard") << "E007C01234567890"
                                          << "Texas Instruments Tag-it HF-I Standard" << 0x07;
    QTest::newRow("Tag-it HF-I Pro") << "E007C51234567890"
                                     << "Texas Instruments Tag-it HF-I Pro" << 0x07;
    QTest::newRow("ST LRI2K") << "E002200000000001"
                              << "STMicroelectronics LRI2K" << 0x02;
    QTest::newRow("ST25DV04K") << "E00224AABBCCDDEE"
                               << "STMicroelectronics ST25DV04K" << 0x02;
    QTest::newRow("Infineon") << "E005A10000000001"
                              << "Infineon Technologies my-d vicinity" << 0x05;
    QTest::newRow("Fujitsu") << "E008010000000001"
                             << "Fujitsu MB89R FRAM" << 0x08;
    QTest::newRow("EM, no family") << "E0160200C0FFEE0D"
                                   << "EM Microelectronic-Marin" << 0x16;
    QTest::newRow("lower case") << "e004010012ab34c1"
                                << "NXP Semiconductors ICODE SLI" << 0x04;
    QTest::newRow("code not in the table") << "E0F0000000000001"
                                           << "maker code 0xF0 (not in the table)" << 0xF0;
    // A UID read the way the air sends it (least significant byte first) is no ISO 15693 UID.
    QTest::newRow("byte order of the air") << "C134AB12000104E0"
                                           << "not an ISO 15693 UID" << -1;
    QTest::newRow("7 bytes") << "E0040100123456"
                             << "not an ISO 15693 UID" << -1;
    QTest::newRow("not hexadecimal") << "E00401001234567G"
                                     << "not an ISO 15693 UID" << -1;
}

void TestTagMaker::makerOfUid() {
    QFETCH(QString, uid);
    QFETCH(QString, text);
    QFETCH(int, code);
    const TagMaker maker = MakerOfUid(uid);
    QCOMPARE(maker.Text(), text);
    QCOMPARE(maker.code, code);
}

// A code named twice would show whichever comes first; a family rule must belong to a maker
// the register names, and match its own value.
void TestTagMaker::tableHasOneNamePerCode() {
    QSet<int> codes;
    for (const IcManufacturer& manufacturer : IcManufacturers()) {
        QVERIFY2(!codes.contains(manufacturer.code), manufacturer.name);
        codes.insert(manufacturer.code);
    }
    for (const ChipFamilyRule& rule : ChipFamilyRules()) {
        QCOMPARE(rule.value & rule.mask, rule.value);
        QCOMPARE(rule.value >> 56, std::uint64_t(0xE0));
        QVERIFY2(codes.contains(int((rule.value >> 48) & 0xFF)), rule.family);
    }
}

QTEST_GUILESS_MAIN(TestTagMaker)
#include "test_tag_maker.moc"
