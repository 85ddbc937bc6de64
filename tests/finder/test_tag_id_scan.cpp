/*
 * Unit tests for the reply scan and the ID list it fills. Each test builds a reply string and runs
 * it through Scan, which gives back the IDs the list kept and every note the scan reported, in the
 * order they came. Then it compares them with the expected values. The data-driven tests carry the
 * protocol as a QTest column, and RuleOf turns it into that protocol's rule. The last test feeds
 * seeded random replies to FuzzReplyScan, which aborts the run when a result breaks the scan's
 * invariants.
 */
#include "finder/id_list.h"
#include "finder/reply_scan.h"
#include "finder/tag_id_rules.h"
#include "fuzz_scan.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

enum class Protocol { Iso15693, Iso14443A, Iso14443B };

// Maps the test's enum to the protocol rule; the trailing default-constructed rule is reached only
// for a value outside the three enumerators.
ProtocolRule RuleOf(Protocol protocol) {
    switch (protocol) {
    case Protocol::Iso15693:
        return Iso15693IdRule;
    case Protocol::Iso14443A:
        return Iso14443AIdRule;
    case Protocol::Iso14443B:
        return Iso14443BIdRule;
    }
    return {};
}

// A run of distinct-looking hex digits of the given length.
QString Digits(int length, int seed = 0) {
    // Each character is (i + seed) mod 16 as one upper-case hex digit, so Digits(5, 3) gives
    // "34567" and Digits(18) wraps to "0123456789ABCDEF01".
    QString text;
    for (int i = 0; i < length; ++i)
        text += QString::number((i + seed) % 16, 16).toUpper();
    return text;
}

struct ScanResult {
    QStringList ids;
    QStringList notes;
};

// A fresh IdList on each call, so the 32-ID limit applies to one reply only.
ScanResult Scan(const QString& reply, const ProtocolRule& rule) {
    IdList ids;
    ScanResult result;
    ScanReplyTokens(reply, rule, ids, [&](const QString& line) { result.notes.append(line); });
    result.ids = ids.Ids();
    return result;
}

} // namespace

// Registers Protocol so that QTest::addColumn<Protocol> and QFETCH can carry it.
Q_DECLARE_METATYPE(Protocol)

class TestTagIdScan : public QObject {
    Q_OBJECT

private slots:
    void protocolRules_data();
    void protocolRules();
    void tokensPassedOverUnseen_data();
    void tokensPassedOverUnseen();
    void stopsAfter32Ids_data();
    void stopsAfter32Ids();
    void stopsAfter128Brackets_data();
    void stopsAfter128Brackets();
    void idListLimits();
    void randomRepliesKeepInvariants();
};

void TestTagIdScan::protocolRules_data() {
    QTest::addColumn<Protocol>("protocol");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<int>("shortReplies");

    // Both ATQBs are 24 digits beginning with "50"; the rule's ID is the eight digits after that
    // prefix, so atqbA yields "A1B2C3D4", and atqbA.left(22) is a 22-digit field that writes one
    // "Short reply" note.
    const QString atqbA = QStringLiteral("50A1B2C3D4000000000091F1");
    const QString atqbB = QStringLiteral("50e5f60718112233440071c1");

    // Of these lengths only 10, 18 and 26 are accepted; with seed 3 the 10-digit field is
    // "3456789ABC".
    for (int length : {8, 10, 14, 18, 20, 26, 32}) {
        const bool accepted = length == 10 || length == 18 || length == 26;
        const QString field = Digits(length, 3);
        QTest::addRow("14443A %d digits", length)
            << Protocol::Iso14443A << "[" + field + "]"
            << (accepted ? QStringList{field} : QStringList{}) << 0;
    }
    // Text before the first '[' and the CR LF between tokens are skipped, and IDs keep the case
    // they arrived in.
    QTest::newRow("14443A 10, 18, 26 in reply order, as received")
        << Protocol::Iso14443A << "junk[04a1b2c3d4][0011223344556677ff]\r\n[" + Digits(26) + "]"
        << QStringList{"04a1b2c3d4", "0011223344556677ff", Digits(26)} << 0;
    QTest::newRow("14443A ',' ends the field, the rest is ignored")
        << Protocol::Iso14443A << "[0102030405,zz 99]" << QStringList{"0102030405"} << 0;
    QTest::newRow("14443A space inside the field")
        << Protocol::Iso14443A << "[01020 30405]" << QStringList{} << 0;
    QTest::newRow("14443A non-hex letter ends the field")
        << Protocol::Iso14443A << "[0102030405G]" << QStringList{} << 0;
    // "[]" yields nothing, while a final token with no ']' still counts.
    QTest::newRow("14443A token open at the end")
        << Protocol::Iso14443A << "[][0102030405" << QStringList{"0102030405"} << 0;
    QTest::newRow("14443A duplicates kept") << Protocol::Iso14443A << "[0102030405][0102030405]"
                                            << QStringList{"0102030405", "0102030405"} << 0;
    // The second '[' drops the unfinished "01" and starts a new token.
    QTest::newRow("14443A '[' inside a token opens the next")
        << Protocol::Iso14443A << "[01[0102030405]" << QStringList{"0102030405"} << 0;

    QTest::newRow("15693 15 digits")
        << Protocol::Iso15693 << "[" + Digits(15) + "]" << QStringList{} << 0;
    // Byte pairs are reversed: 08 07 ... 01 becomes "0102030405060708".
    QTest::newRow("15693 16 digits, pairs reversed")
        << Protocol::Iso15693 << "[0807060504030201]" << QStringList{"0102030405060708"} << 0;
    QTest::newRow("15693 17 digits")
        << Protocol::Iso15693 << "[" + Digits(17) + "]" << QStringList{} << 0;
    // The ",1A" after an ID is ignored, tokens opening with 'z' or 'Z' are passed over, and
    // "78563412000007e0" reversed by pairs gives "e007000012345678".
    QTest::newRow("15693 inventory groups with signal bytes")
        << Protocol::Iso15693 << "[][][0807060504030201,1A][z,40][Z][78563412000007e0,3F]"
        << QStringList{"0102030405060708", "e007000012345678"} << 0;
    QTest::newRow("15693 token open at the end")
        << Protocol::Iso15693 << "[0807060504030201" << QStringList{"0102030405060708"} << 0;

    QTest::newRow("14443B 22 digits")
        << Protocol::Iso14443B << "[" + atqbA.left(22) + "]" << QStringList{} << 1;
    QTest::newRow("14443B 24 digits with 50")
        << Protocol::Iso14443B << "[" + atqbA + "]" << QStringList{"A1B2C3D4"} << 0;
    QTest::newRow("14443B 24 digits without 50")
        << Protocol::Iso14443B << "[05A1B2C3D4000000000091F1]" << QStringList{} << 0;
    // A 26-digit field writes a note just as a 22-digit one does; only 24 digits with "50" give an
    // ID.
    QTest::newRow("14443B 26 digits")
        << Protocol::Iso14443B << "[" + atqbA + "00]" << QStringList{} << 1;
    QTest::newRow("14443B two ATQBs in reply order, case kept")
        << Protocol::Iso14443B << "[" + atqbA + "]\r\n[" + atqbB + "]"
        << QStringList{"A1B2C3D4", "e5f60718"} << 0;
    QTest::newRow("14443B one short reply per token")
        << Protocol::Iso14443B << "[" + atqbA.left(22) + "][" + atqbA + "][" + atqbA + "00]"
        << QStringList{"A1B2C3D4"} << 2;
    // A '[' as the very last character counts as one short reply, unlike the closed "[]" in the
    // next row.
    QTest::newRow("14443B '[' as the last character")
        << Protocol::Iso14443B << "[" + atqbA + "][" << QStringList{"A1B2C3D4"} << 1;
    QTest::newRow("14443B empty brackets and collision")
        << Protocol::Iso14443B << "[][z" + atqbA + "][Z]" << QStringList{} << 0;
    // A space inside the field rejects it without a note.
    QTest::newRow("14443B rejected token writes nothing")
        << Protocol::Iso14443B << "[50A1 B2]" << QStringList{} << 0;

    for (Protocol protocol : {Protocol::Iso15693, Protocol::Iso14443A, Protocol::Iso14443B}) {
        QTest::addRow("empty reply, protocol %d", int(protocol))
            << protocol << QString() << QStringList{} << 0;
    }
}

void TestTagIdScan::protocolRules() {
    QFETCH(Protocol, protocol);
    QFETCH(QString, reply);
    QFETCH(QStringList, ids);
    QFETCH(int, shortReplies);

    const ScanResult result = Scan(reply, RuleOf(protocol));
    QCOMPARE(result.ids, ids);
    QCOMPARE(result.notes, QStringList(shortReplies, QStringLiteral("Short reply")));
}

// The rule in the test records every field it is handed: "0102],03[" reaches it only as the empty
// field after the final '[', and "[ff ff]" never reaches it.
void TestTagIdScan::tokensPassedOverUnseen_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("seen");

    QTest::newRow("empty pair") << "[]" << QStringList{};
    QTest::newRow("z and Z") << "[z0102][Z,1A]" << QStringList{};
    QTest::newRow("field ended by a space") << "[0102 ]" << QStringList{};
    QTest::newRow("text outside brackets") << "0102],03[" << QStringList{""};
    QTest::newRow("mixed") << "[][0A,zz][z][b1]x[Z][ff ff][]"
                           << QStringList{QStringLiteral("0A"), "b1"};
}

void TestTagIdScan::tokensPassedOverUnseen() {
    QFETCH(QString, reply);
    QFETCH(QStringList, seen);

    QStringList fields;
    // The rule accepts every field as its own ID and adds a note, so each field that reaches it
    // must show up once among the IDs and once among the notes.
    const ScanResult result = Scan(reply, [&](const QString& field) {
        fields.append(field);
        return FieldVerdict{field, QStringLiteral("seen")};
    });
    QCOMPARE(fields, seen);
    QCOMPARE(result.ids, seen);
    QCOMPARE(result.notes.size(), seen.size());
}

void TestTagIdScan::stopsAfter32Ids_data() {
    QTest::addColumn<Protocol>("protocol");
    QTest::addColumn<QString>("field");

    QTest::newRow("15693") << Protocol::Iso15693 << Digits(16);
    QTest::newRow("14443A") << Protocol::Iso14443A << Digits(10);
    QTest::newRow("14443B") << Protocol::Iso14443B << "50" + Digits(22);
}

void TestTagIdScan::stopsAfter32Ids() {
    QFETCH(Protocol, protocol);
    QFETCH(QString, field);

    // 40 accepted fields, each told apart by its last pair; a short field after the 32nd must
    // not even reach the rule (no "Short reply" for it).
    QStringList expected;
    QString reply;
    for (int i = 0; i < 40; ++i) {
        // Replaces the last two digits with the zero-padded index, e.g. index 7 on "0123456789"
        // gives "0123456707".
        const QString numbered =
            field.left(field.size() - 2) + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        reply += "[" + numbered + ",00]";
        // A 4-digit field that would write a "Short reply" note under 14443B if the rule were
        // still called after the 32nd ID.
        if (i == 31)
            reply += "[0102]";
        if (i < 32)
            expected += RuleOf(protocol)(numbered).id.value();
    }

    const ScanResult result = Scan(reply, RuleOf(protocol));
    QCOMPARE(result.ids.size(), 32);
    QCOMPARE(result.ids, expected);
    QVERIFY(result.notes.isEmpty());
}

// Each filler holds exactly one '['. With 128 fillers both accepted tokens lie past bracket 128,
// so none is found; with 127 only the first does (bracket 128); with 126 both do.
void TestTagIdScan::stopsAfter128Brackets_data() {
    QTest::addColumn<QString>("filler");
    QTest::addColumn<int>("fillers");
    QTest::addColumn<int>("found");

    // fillers passed-over tokens, then two accepted ones: only those within the first 128
    // brackets count.
    for (const char* filler : {"[]", "[z]", "[0102]", "[01 02]"}) {
        QTest::addRow("%s x 128", filler) << QString::fromLatin1(filler) << 128 << 0;
        QTest::addRow("%s x 127", filler) << QString::fromLatin1(filler) << 127 << 1;
        QTest::addRow("%s x 126", filler) << QString::fromLatin1(filler) << 126 << 2;
    }
}

void TestTagIdScan::stopsAfter128Brackets() {
    QFETCH(QString, filler);
    QFETCH(int, fillers);
    QFETCH(int, found);

    const QString reply = filler.repeated(fillers) + "[0102030405][A1A2A3A4A5]";
    const ScanResult result = Scan(reply, Iso14443AIdRule);
    QCOMPARE(result.ids, QStringList({"0102030405", "A1A2A3A4A5"}).mid(0, found));
}

void TestTagIdScan::idListLimits() {
    IdList ids;
    QVERIFY(ids.IsEmpty());

    // Kept whole up to 99 characters; a longer ID is refused rather than cut to a wrong one.
    QVERIFY(!ids.Append(QString(100, QLatin1Char('A'))));
    QVERIFY(ids.IsEmpty());
    QVERIFY(ids.Append(QString(99, QLatin1Char('A'))));
    QCOMPARE(ids.At(0).size(), 99);

    // Appends "1", "2", "0", ... for i = 1..31, which fills the list with 32 entries; i % 3 == 1
    // for 1, 4, ..., 31 gives the 11 copies of "1" checked below.
    for (int i = 1; i < IdList::kMaxIds; ++i)
        QVERIFY(ids.Append(QString::number(i % 3)));
    QVERIFY(ids.IsFull());
    QCOMPARE(ids.Count(), 32);
    QCOMPARE(ids.At(31), QString::number(31 % 3));
    QCOMPARE(ids.Ids().count(QStringLiteral("1")), 11);

    // Append on a full list returns false and leaves the list as it was.
    QVERIFY(!ids.Append(QStringLiteral("0102030405")));
    QCOMPARE(ids.Count(), 32);
    QVERIFY(!ids.Ids().contains(QStringLiteral("0102030405")));

    ids.Clear();
    QVERIFY(ids.IsEmpty());
    QVERIFY(ids.Append(QStringLiteral("0102030405")));
}

void TestTagIdScan::randomRepliesKeepInvariants() {
    // Replies built from the characters the scan cares about: tokens of hex runs of every length
    // up to 30, mostly closed by ']' or ',' so that each rule accepts a field now and then, with
    // stray brackets, collision letters and other characters between them. FuzzReplyScan aborts
    // on a broken result.
    static const QString hexDigits = QStringLiteral("0123456789ABCDEFabcdef");
    static const QString enders = QStringLiteral("]]]],,[zZ g\r\n");
    // A fixed seed, so every run builds the same 3000 replies and a failure repeats.
    QRandomGenerator random(7);
    for (int round = 0; round < 3000; ++round) {
        QString reply;
        // Up to 139 tokens, so a reply can run past the 128-bracket limit.
        const int tokens = random.bounded(1, 140);
        for (int t = 0; t < tokens; ++t) {
            // One token in three starts with "50", so the 14443B rule sees its prefix now and
            // then.
            reply += random.bounded(3) == 0 ? QStringLiteral("[50") : QStringLiteral("[");
            const int digits = random.bounded(0, 30);
            for (int d = 0; d < digits; ++d)
                reply += hexDigits.at(random.bounded(int(hexDigits.size())));
            // ']' appears four times and ',' twice in enders, so most tokens close in a way that
            // lets a rule accept the field.
            reply += enders.at(random.bounded(int(enders.size())));
        }
        // Each reply is cut to its first 2047 characters before the check.
        FuzzReplyScan(reply.left(2047));
    }
}

QTEST_GUILESS_MAIN(TestTagIdScan)
#include "test_tag_id_scan.moc"
