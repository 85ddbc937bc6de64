// The "15693" page's own behaviour: which entries a command opens, the flag boxes' labels, the
// entry limits, the coding-mode prompt, a page that stays sound whatever the board answers, and
// tag information that shows only what the tag sent.
#include "app/main_window.h"
#include "iso15693/hex_text.h"
#include "iso15693/iso15693_page_template.h"
#include "iso15693/iso15693_request.h"
#include "page_driver.h"
#include "tests/support/tool_fixture.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// The six entries a command may open, by the names the rows below use.
const std::pair<const char*, int> kEntries[] = {
    {"UID", IDC_UID},   {"First", IDC_FIRST_BLOCK}, {"Count", IDC_BLOCK_COUNT},
    {"Data", IDC_DATA}, {"DSFID", IDC_DSFID},       {"AFI", IDC_AFI},
};

QStringList EnabledEntries(const PageDriver& page) {
    QStringList names;
    for (const auto& [name, id] : kEntries) {
        if (page.IsEnabled(id))
            names << QLatin1String(name);
    }
    return names;
}

BoardScenario ThreeTags() {
    BoardScenario scenario;
    for (quint64 uid : {0xE007000012345671ull, 0xE004010012AB3458ull, 0xE0160200C0FFEE0Dull})
        scenario.iso15693.push_back(BoardScenario::MakeTag(uid));
    return scenario;
}

const QRegularExpression kRowLabel(QStringLiteral("^(1[0-5]|[0-9])[A-E]?$"));
const QRegularExpression kLevel(QStringLiteral("^[0-7]$"));
const QRegularExpression kUid(QStringLiteral("^[0-9A-Fa-f]{16}$"));
const QRegularExpression kLowerByte(QStringLiteral("^[0-9a-f]{2}$"));

// Shown data that came from the reply: cut into parts of one length (the last may be shorter)
// and each part byte-reversed back, it stands in the reply as one run. The parts are the whole
// text, `parts` equal parts, or blocks of 4 bytes.
bool DataFromReply(const QString& shown, const QString& reply, int parts) {
    QList<qsizetype> partLengths{shown.size(), 8};
    if (parts > 0 && shown.size() % parts == 0)
        partLengths.append(shown.size() / parts);
    for (const qsizetype partLength : partLengths) {
        if (partLength == 0)
            continue;
        QString onAir;
        for (qsizetype at = 0; at < shown.size(); at += partLength)
            onAir += ReverseHexBytes(shown.mid(at, partLength));
        if (reply.contains(onAir, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

class Iso15693PageTest : public QObject {
    Q_OBJECT
private slots:
    void commandChoiceEnablesEntries_data();
    void commandChoiceEnablesEntries();
    void flagBoxesRelabelledKeepingChecks();
    void selectBoxOpensAfiForInventoryOnly();
    void entryLimits_data();
    void entryLimits();
    void silentInventoryEmptiesList();
    void typedCodingModeIsNoSelection();
    void noiseLeavesPageSound_data();
    void noiseLeavesPageSound();
    void systemInfoShowsWhatTheTagSent();
};

void Iso15693PageTest::commandChoiceEnablesEntries_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("select"); // checked before the command is chosen
    QTest::addColumn<QStringList>("enabled");

    QTest::newRow("Inventory") << int(IDC_INVENTORY) << false << QStringList{};
    QTest::newRow("Inventory, AFI is present") << int(IDC_INVENTORY) << true << QStringList{"AFI"};
    QTest::newRow("Read Single Block")
        << int(IDC_READ_SINGLE_BLOCK) << false << QStringList{"UID", "First"};
    QTest::newRow("Write Single Block")
        << int(IDC_WRITE_SINGLE_BLOCK) << false << QStringList{"UID", "First", "Data"};
    QTest::newRow("Lock Block") << int(IDC_LOCK_BLOCK) << true << QStringList{"UID", "First"};
    QTest::newRow("Read Multiple Blocks")
        << int(IDC_READ_MULTIPLE_BLOCKS) << false << QStringList{"UID", "First", "Count"};
    QTest::newRow("Write Multiple Blocks")
        << int(IDC_WRITE_MULTIPLE_BLOCKS) << false << QStringList{"UID", "First", "Count", "Data"};
    QTest::newRow("Stay Quiet") << int(IDC_STAY_QUIET) << false << QStringList{"UID"};
    QTest::newRow("Select") << int(IDC_SELECT) << true << QStringList{"UID"};
    QTest::newRow("Reset to Ready") << int(IDC_RESET_TO_READY) << false << QStringList{"UID"};
    QTest::newRow("Write AFI") << int(IDC_WRITE_AFI) << false << QStringList{"UID", "AFI"};
    QTest::newRow("Lock AFI") << int(IDC_LOCK_AFI) << false << QStringList{"UID"};
    QTest::newRow("Write DSFID") << int(IDC_WRITE_DSFID) << false << QStringList{"UID", "DSFID"};
    QTest::newRow("Lock DSFID") << int(IDC_LOCK_DSFID) << false << QStringList{"UID"};
    QTest::newRow("Get System Info") << int(IDC_GET_SYSTEM_INFO) << false << QStringList{"UID"};
    QTest::newRow("Get Mult.Blk.Sel Status")
        << int(IDC_GET_SECURITY_STATUS) << false << QStringList{"UID", "First", "Count"};
}

void Iso15693PageTest::commandChoiceEnablesEntries() {
    QFETCH(int, command);
    QFETCH(bool, select);
    QFETCH(QStringList, enabled);
    ToolFixture tool;
    PageDriver page(tool.CreateMainWindow());
    QVERIFY(EnabledEntries(page).isEmpty());

    // From a command that opens many entries, with text in them.
    page.ChooseCommand(IDC_WRITE_MULTIPLE_BLOCKS);
    page.Type(IDC_FIRST_BLOCK, QStringLiteral("0A"));
    page.Type(IDC_DATA, QStringLiteral("01020304"));
    page.SetChecked(IDC_SELECT_FLAG, select);
    page.ChooseCommand(command);
    QVERIFY(page.IsChecked(command));
    QCOMPARE(EnabledEntries(page), enabled);
    QCOMPARE(page.Text(IDC_FIRST_BLOCK), QStringLiteral("0A"));
    QCOMPARE(page.Text(IDC_DATA), QStringLiteral("01020304"));
}

void Iso15693PageTest::flagBoxesRelabelledKeepingChecks() {
    ToolFixture tool;
    PageDriver page(tool.CreateMainWindow());
    QCOMPARE(page.Text(IDC_SELECT_FLAG), QStringLiteral("AFI is present"));
    QCOMPARE(page.Text(IDC_ADDRESSED_FLAG), QStringLiteral("One slot"));
    page.SetChecked(IDC_SELECT_FLAG, true);
    page.SetChecked(IDC_ADDRESSED_FLAG, true);

    page.ChooseCommand(IDC_READ_SINGLE_BLOCK);
    QCOMPARE(page.Text(IDC_SELECT_FLAG), QStringLiteral("Select"));
    QCOMPARE(page.Text(IDC_ADDRESSED_FLAG), QStringLiteral("Addressed"));
    QVERIFY(page.IsChecked(IDC_SELECT_FLAG));
    QVERIFY(page.IsChecked(IDC_ADDRESSED_FLAG));

    page.SetChecked(IDC_SELECT_FLAG, false);
    page.ChooseCommand(IDC_GET_SYSTEM_INFO);
    QCOMPARE(page.Text(IDC_SELECT_FLAG), QStringLiteral("Select"));
    page.ChooseCommand(IDC_INVENTORY);
    QCOMPARE(page.Text(IDC_SELECT_FLAG), QStringLiteral("AFI is present"));
    QCOMPARE(page.Text(IDC_ADDRESSED_FLAG), QStringLiteral("One slot"));
    QVERIFY(!page.IsChecked(IDC_SELECT_FLAG));
    QVERIFY(page.IsChecked(IDC_ADDRESSED_FLAG));
    QVERIFY(!page.IsEnabled(IDC_AFI));
}

void Iso15693PageTest::selectBoxOpensAfiForInventoryOnly() {
    ToolFixture tool;
    PageDriver page(tool.CreateMainWindow());
    page.Click(IDC_SELECT_FLAG);
    QVERIFY(page.IsEnabled(IDC_AFI));
    page.Click(IDC_SELECT_FLAG);
    QVERIFY(!page.IsEnabled(IDC_AFI));

    page.ChooseCommand(IDC_LOCK_BLOCK);
    page.Click(IDC_SELECT_FLAG);
    QCOMPARE(EnabledEntries(page), QStringList({"UID", "First"}));
    page.ChooseCommand(IDC_WRITE_AFI);
    page.Click(IDC_SELECT_FLAG);
    QCOMPARE(EnabledEntries(page), QStringList({"UID", "AFI"}));
}

void Iso15693PageTest::entryLimits_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("kept"); // characters of the 20 typed that the entry keeps
    QTest::newRow("UID") << int(IDC_READ_SINGLE_BLOCK) << int(IDC_UID) << 16;
    QTest::newRow("First Block") << int(IDC_READ_SINGLE_BLOCK) << int(IDC_FIRST_BLOCK) << 2;
    QTest::newRow("Number of Blocks") << int(IDC_READ_MULTIPLE_BLOCKS) << int(IDC_BLOCK_COUNT) << 2;
    QTest::newRow("AFI") << int(IDC_WRITE_AFI) << int(IDC_AFI) << 2;
    QTest::newRow("DSFID") << int(IDC_WRITE_DSFID) << int(IDC_DSFID) << 2;
    QTest::newRow("Data, no limit") << int(IDC_WRITE_SINGLE_BLOCK) << int(IDC_DATA) << 20;
}

void Iso15693PageTest::entryLimits() {
    QFETCH(int, command);
    QFETCH(int, entry);
    QFETCH(int, kept);
    ToolFixture tool;
    PageDriver page(tool.CreateMainWindow());
    page.ChooseCommand(command);
    const QString typed = QStringLiteral("0123456789ABCDEF0123");
    page.Type(entry, typed);
    QCOMPARE(page.Text(entry), typed.left(kept));
}

void Iso15693PageTest::silentInventoryEmptiesList() {
    ToolFixture tool;
    SimulatedBoard& board = tool.AddBoard(3, ThreeTags(), kBurstReplies);
    PageDriver page(OpenOverBoard(tool, board));
    QVERIFY(page.SetUpAndInventory());
    QCOMPARE(page.Rows().size(), 3);

    board.SetFaults({.silent = true});
    tool.Mark();
    page.Execute();
    QCOMPARE(tool.TextsSinceMark().last(), QStringLiteral("*** Read TIMEOUT ***"));
    QVERIFY(page.Rows().isEmpty());
    QVERIFY(page.UidEntries().isEmpty());
    QCOMPARE(page.Text(IDC_UID_COUNT), QStringLiteral("0"));
    QCOMPARE(page.Text(IDC_UID), QString());
    QVERIFY(tool.boxes.isEmpty());
}

void Iso15693PageTest::typedCodingModeIsNoSelection() {
    ToolFixture tool;
    SimulatedBoard& board = tool.AddBoard(3, {}, kBurstReplies);
    PageDriver page(OpenOverBoard(tool, board));
    board.ClearPayloads();
    tool.Mark();
    // Even the text of an item, typed, selects no item.
    page.Type(IDC_CODING_MODE, QStringLiteral("1 out of 256"));
    page.SetProtocol();
    QCOMPARE(tool.BoxTexts(), QStringList{"Please, select Protocol"});
    QCOMPARE(tool.boxes.first().owner, &page.Page());
    QVERIFY(tool.TextsSinceMark().isEmpty());
    QVERIFY(board.Payloads().isEmpty());
    QCOMPARE(g_protocolNotSet, 1);

    QVERIFY(page.Pick(IDC_CODING_MODE, 1));
    page.SetProtocol();
    QCOMPARE(tool.boxes.size(), 1);
    QCOMPARE(board.Payloads().mid(0, 2), QStringList({"0CFF", "1000210101"}));
}

void Iso15693PageTest::noiseLeavesPageSound_data() {
    QTest::addColumn<int>("command");
    QTest::newRow("Inventory") << int(IDC_INVENTORY);
    QTest::newRow("Read Single Block") << int(IDC_READ_SINGLE_BLOCK);
    QTest::newRow("Read Multiple Blocks") << int(IDC_READ_MULTIPLE_BLOCKS);
    QTest::newRow("Get System Info") << int(IDC_GET_SYSTEM_INFO);
}

void Iso15693PageTest::noiseLeavesPageSound() {
    QFETCH(int, command);
    ToolFixture tool;
    SimulatedBoard& board = tool.AddBoard(3, ThreeTags(), kBurstReplies);
    PageDriver page(OpenOverBoard(tool, board));
    QVERIFY(page.SetUpAndInventory());
    page.ChooseCommand(command);
    if (command == IDC_READ_SINGLE_BLOCK || command == IDC_READ_MULTIPLE_BLOCKS)
        page.Type(IDC_FIRST_BLOCK, QStringLiteral("00"));
    if (command == IDC_READ_MULTIPLE_BLOCKS)
        page.Type(IDC_BLOCK_COUNT, QStringLiteral("01"));
    board.SetFaults({.garbage = true, .pacing = false});

    const int infoIds[] = {IDC_DSFID, IDC_AFI, IDC_TAG_BLOCK_COUNT, IDC_BLOCK_SIZE};
    for (int round = 0; round < 8; ++round) {
        const QString dataBefore = page.Text(IDC_DATA);
        QStringList infoBefore;
        for (int id : infoIds)
            infoBefore << page.Text(id);
        tool.Mark();
        page.Execute();
        const QString reply = LastReply(tool.TextsSinceMark());
        QVERIFY2(!reply.isEmpty(), "the noise came back");

        if (command == IDC_INVENTORY) {
            const QStringList uids = page.UidEntries();
            QCOMPARE(page.Text(IDC_UID_COUNT), QString::number(uids.size()));
            QCOMPARE(page.Text(IDC_UID), uids.value(0));
            for (const QString& uid : uids) {
                QVERIFY2(kUid.match(uid).hasMatch(), qPrintable(uid));
                QVERIFY(reply.contains(ReverseHexBytes(uid)));
            }
            for (const ShownRow& row : page.Rows()) {
                QVERIFY2(kRowLabel.match(row.label).hasMatch(), qPrintable(row.label));
                QVERIFY(kLevel.match(row.m).hasMatch() && kLevel.match(row.a).hasMatch());
                QVERIFY(row.uid.isEmpty() || uids.contains(row.uid));
            }
        } else if (command == IDC_GET_SYSTEM_INFO) {
            QStringList info;
            for (int id : infoIds)
                info << page.Text(id);
            if (info != infoBefore) {
                // A field the tag did not send is empty.
                for (const QString& byte : info)
                    QVERIFY2(byte.isEmpty() || kLowerByte.match(byte).hasMatch(), qPrintable(byte));
                QVERIFY(reply.toLower().contains(info.join(QString())));
            }
        } else {
            const QString data = page.Text(IDC_DATA);
            const int parts = command == IDC_READ_MULTIPLE_BLOCKS ? 2 : 1;
            QVERIFY2(data == dataBefore || DataFromReply(data, reply, parts), qPrintable(data));
        }
    }
    QVERIFY(tool.boxes.isEmpty());

    // The page takes clean replies again.
    board.SetFaults(kBurstReplies);
    page.ChooseCommand(IDC_INVENTORY);
    page.Execute();
    QCOMPARE(page.Rows().size(), 3);
}

void Iso15693PageTest::systemInfoShowsWhatTheTagSent() {
    BoardScenario scenario;
    auto full = BoardScenario::MakeTag(0xE007000012345671ull);
    full.dsfid = 0x5D;
    auto noDsfid = BoardScenario::MakeTag(0xE004010012AB3458ull, 4, 64);
    noDsfid.infoFlags = 0x0E;
    noDsfid.dsfid = 0x77; // held, never sent
    noDsfid.afi = 0xE1;
    scenario.iso15693 = {full, noDsfid};
    ToolFixture tool;
    SimulatedBoard& board = tool.AddBoard(3, scenario, kBurstReplies);
    PageDriver page(OpenOverBoard(tool, board));
    QVERIFY(page.SetUpAndInventory());
    page.ChooseCommand(IDC_GET_SYSTEM_INFO);
    page.SetChecked(IDC_ADDRESSED_FLAG, true);
    const auto tagInfo = [&page] {
        return QStringList{page.Text(IDC_DSFID), page.Text(IDC_AFI), page.Text(IDC_TAG_BLOCK_COUNT),
                           page.Text(IDC_BLOCK_SIZE)};
    };

    page.Type(IDC_UID, QStringLiteral("E007000012345671"));
    page.Execute();
    QCOMPARE(tagInfo(), QStringList({"5d", "00", "07", "03"}));

    // The DSFID shown before belongs to the other tag: it goes, and nothing takes its place.
    page.Type(IDC_UID, QStringLiteral("E004010012AB3458"));
    tool.Mark();
    page.Execute();
    QCOMPARE(LastReply(tool.TextsSinceMark()), QStringLiteral("[000E5834AB12000104E0E13F0301]"));
    QCOMPARE(tagInfo(), QStringList({"", "e1", "3f", "03"}));
    QVERIFY(tool.boxes.isEmpty());
}

QTEST_MAIN(Iso15693PageTest)
#include "tst_iso15693_page.moc"
