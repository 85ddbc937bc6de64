// The requests the "15693" page makes of its entries and flag boxes, as the simulated board
// receives them, and the ones it refuses with its field checks before anything is sent.
#include "app/main_window.h"
#include "iso15693/iso15693_page_template.h"
#include "page_driver.h"
#include "tests/support/tool_fixture.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QTest>

class Iso15693ExchangesTest : public QObject {
    Q_OBJECT
private slots:
    void executeWithNoCommandChecked();
    void requestsFromEntries_data();
    void requestsFromEntries();
};

void Iso15693ExchangesTest::executeWithNoCommandChecked() {
    ToolFixture tool;
    SimulatedBoard& board = tool.AddBoard(3, OneTag(), kBurstReplies);
    PageDriver page(OpenOverBoard(tool, board));
    page.SetProtocol();
    board.ClearPayloads();
    // No click can clear a radio group; the program state after an uncheck is what is tried.
    auto* inventory = qobject_cast<QRadioButton*>(page.Control(IDC_INVENTORY));
    inventory->group()->setExclusive(false);
    inventory->setChecked(false);
    inventory->group()->setExclusive(true);
    for (int id : kCommandButtons)
        QVERIFY(!page.IsChecked(id));
    tool.Mark();

    page.Execute();
    QCOMPARE(tool.BoxTexts(), QStringList{"Pleasse, select Command"});
    QCOMPARE(tool.boxes.first().owner, &page.Page());
    QVERIFY(tool.TextsSinceMark().isEmpty());
    QVERIFY(board.Payloads().isEmpty());
}

void Iso15693ExchangesTest::requestsFromEntries_data() {
    QTest::addColumn<int>("command"); // radio button id
    QTest::addColumn<bool>("select"); // "AFI is present" for Inventory
    QTest::addColumn<bool>("addressed");
    QTest::addColumn<bool>("highDataRate");
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QString>("firstBlock");
    QTest::addColumn<QString>("blockCount");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("afi");
    QTest::addColumn<QStringList>("boxes");    // in the order shown
    QTest::addColumn<QStringList>("payloads"); // what the board receives

    const int inv = IDC_INVENTORY;
    QTest::newRow("inventory") << inv << false << false << false << ""
                               << ""
                               << ""
                               << ""
                               << "" << QStringList{} << QStringList{"14040100"};
    QTest::newRow("inventory, one slot") << inv << false << true << false << ""
                                         << ""
                                         << ""
                                         << ""
                                         << "" << QStringList{} << QStringList{"14240100"};
    QTest::newRow("inventory, AFI 07") << inv << true << false << false << ""
                                       << ""
                                       << ""
                                       << ""
                                       << "07" << QStringList{} << QStringList{"1414010700"};
    QTest::newRow("inventory, empty AFI")
        << inv << true << false << false << ""
        << ""
        << ""
        << ""
        << "" << QStringList{"Empty AFI", "Short AFI", "Send aborted"} << QStringList{};

    const int read = IDC_READ_SINGLE_BLOCK;
    QTest::newRow("first block 1") << read << false << false << false << ""
                                   << "1"
                                   << ""
                                   << ""
                                   << ""
                                   << QStringList{"Short First Block Number",
                                                  "Enter even number of characters in First "
                                                  "Block Number",
                                                  "Send aborted"}
                                   << QStringList{};
    QTest::newRow("addressed, empty UID")
        << read << false << true << false << ""
        << "05"
        << ""
        << ""
        << "" << QStringList{"Empty UID", "Send aborted"} << QStringList{};
    QTest::newRow("addressed, high rate")
        << read << false << true << true << "E007000012345678"
        << "05"
        << ""
        << ""
        << "" << QStringList{} << QStringList{"18222078563412000007E005"};

    const int writeAfi = IDC_WRITE_AFI;
    QTest::newRow("AFI in lower case") << writeAfi << false << false << false << ""
                                       << ""
                                       << ""
                                       << ""
                                       << "0a" << QStringList{} << QStringList{"1800270a"};
    QTest::newRow("AFI 1G") << writeAfi << false << false << false << ""
                            << ""
                            << ""
                            << ""
                            << "1G"
                            << QStringList{"Invalid characters in AFI",
                                           "Enter even number of characters in AFI", "Send aborted"}
                            << QStringList{};
    QTest::newRow("AFI G1") << writeAfi << false << false << false << ""
                            << ""
                            << ""
                            << ""
                            << "G1" << QStringList{"Invalid characters in AFI", "Send aborted"}
                            << QStringList{};
    QTest::newRow("lock AFI") << int(IDC_LOCK_AFI) << false << false << false << ""
                              << ""
                              << ""
                              << ""
                              << "" << QStringList{} << QStringList{"180028"};
    QTest::newRow("select, UID of 4 characters")
        << int(IDC_SELECT) << false << true << false << "1234"
        << ""
        << ""
        << ""
        << "" << QStringList{} << QStringList{"1820253412"};

    const int writeMany = IDC_WRITE_MULTIPLE_BLOCKS;
    QTest::newRow("write blocks, 12 data characters")
        << writeMany << false << false << false << ""
        << "00"
        << "01"
        << "010203040506"
        << "" << QStringList{"Short Data", "Send aborted"} << QStringList{};
    QTest::newRow("write blocks, no count")
        << writeMany << false << false << false << ""
        << "03"
        << ""
        << "11223344"
        << "" << QStringList{} << QStringList{"1800210344332211"};
    QTest::newRow("write blocks, first block 5")
        << writeMany << false << false << false << ""
        << "5"
        << ""
        << "11223344"
        << ""
        << QStringList{"Short First Block Number",
                       "Enter even number of characters in First Block Number", "Send aborted"}
        << QStringList{};
    QTest::newRow("write blocks, two")
        << writeMany << false << false << false << ""
        << "10"
        << "01"
        << "0102030405060708"
        << "" << QStringList{} << QStringList{"1800211004030201", "1800211108070605"};
}

void Iso15693ExchangesTest::requestsFromEntries() {
    QFETCH(int, command);
    QFETCH(bool, select);
    QFETCH(bool, addressed);
    QFETCH(bool, highDataRate);
    QFETCH(QString, uid);
    QFETCH(QString, firstBlock);
    QFETCH(QString, blockCount);
    QFETCH(QString, data);
    QFETCH(QString, afi);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, payloads);
    ToolFixture tool;
    SimulatedBoard& board = tool.AddBoard(3, OneTag(), kBurstReplies);
    PageDriver page(OpenOverBoard(tool, board));
    page.SetProtocol();
    board.ClearPayloads();

    page.ChooseCommand(command);
    page.SetChecked(IDC_SELECT_FLAG, select);
    page.SetChecked(IDC_ADDRESSED_FLAG, addressed);
    page.SetChecked(IDC_HIGH_DATA_RATE, highDataRate);
    const std::pair<int, QString> entries[] = {{IDC_UID, uid},
                                               {IDC_FIRST_BLOCK, firstBlock},
                                               {IDC_BLOCK_COUNT, blockCount},
                                               {IDC_DATA, data},
                                               {IDC_AFI, afi}};
    for (const auto& [id, text] : entries) {
        if (!text.isEmpty()) {
            QVERIFY2(page.IsEnabled(id), "the command leaves an entry of the row disabled");
            page.Type(id, text);
            QCOMPARE(page.Text(id), text);
        }
    }
    tool.Mark();
    page.Execute();

    QCOMPARE(tool.BoxTexts(), boxes);
    for (const ShownBox& box : tool.boxes)
        QCOMPARE(box.caption, QStringLiteral("Talven"));
    if (!boxes.isEmpty()) {
        // Each box is logged once it is closed, and nothing went out.
        QCOMPARE(tool.TextsSinceMark(), boxes);
        QVERIFY(board.Payloads().isEmpty());
        return;
    }
    QVERIFY(board.WaitForPayloads(int(payloads.size()), 2000));
    QCOMPARE(board.Payloads(), payloads);
    QCOMPARE(SentPayloads(tool.TextsSinceMark()), payloads);
}

QTEST_MAIN(Iso15693ExchangesTest)
#include "tst_iso15693_exchanges.moc"
