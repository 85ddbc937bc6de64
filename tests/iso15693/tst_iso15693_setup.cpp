// The ISO 15693 set-up from the "15693" page: its frames at the simulated board and in the
// traffic log, the switches it shows afterwards, and the requests refused until it has run.
#include "app/main_window.h"
#include "app/main_window_template.h"
#include "finder/search_14443a.h"
#include "iso15693/iso15693_page_template.h"
#include "iso15693/iso15693_request.h"
#include "iso15693/iso15693_sending.h"
#include "link/reader_link.h"
#include "link/serial_port.h"
#include "page_driver.h"
#include "tests/support/tool_fixture.h"

#include <QTest>

namespace {

const QString kPort = QStringLiteral("COM3");

} // namespace

class Iso15693SetupTest : public QObject {
    Q_OBJECT
private slots:
    void setProtocolFrames_data();
    void setProtocolFrames();
    void setProtocolShowsSwitchDefaults_data();
    void setProtocolShowsSwitchDefaults();
    void setProtocolFailingAtPowerCommand_data();
    void setProtocolFailingAtPowerCommand();
    void executeBeforeSetProtocol();
    void builderRefusesAfterOtherProtocolOnly();
};

void Iso15693SetupTest::setProtocolFrames_data() {
    QTest::addColumn<int>("codingMode"); // index in the coding-mode list
    QTest::addColumn<bool>("highDataRate");
    QTest::addColumn<bool>("doubleSubCarrier");
    QTest::addColumn<bool>("halfPower");
    QTest::addColumn<QString>("power");
    QTest::addColumn<QString>("registers");

    QTest::newRow("defaults") << 0 << false << false << false << "0CFF"
                              << "1000210100";
    QTest::newRow("half power") << 0 << false << false << true << "0C00"
                                << "1000310100";
    QTest::newRow("1 out of 4, high rate") << 0 << true << false << false << "0CFF"
                                           << "1000210102";
    QTest::newRow("1 out of 256, half power") << 1 << false << false << true << "0C00"
                                              << "1000310101";
    QTest::newRow("1 out of 256, high rate, two sub-carriers")
        << 1 << true << true << false << "0CFF"
        << "1000210107";
}

void Iso15693SetupTest::setProtocolFrames() {
    QFETCH(int, codingMode);
    QFETCH(bool, highDataRate);
    QFETCH(bool, doubleSubCarrier);
    QFETCH(bool, halfPower);
    QFETCH(QString, power);
    QFETCH(QString, registers);
    ToolFixture tool;
    SimulatedBoard& board = tool.AddBoard(3, {}, kBurstReplies);
    PageDriver page(OpenOverBoard(tool, board));
    QCOMPARE(g_portOpen, 0);
    board.ClearPayloads();
    tool.Mark();

    if (codingMode != 0)
        QVERIFY(page.Pick(IDC_CODING_MODE, codingMode));
    page.SetChecked(IDC_HIGH_DATA_RATE, highDataRate);
    page.SetChecked(IDC_DOUBLE_SUB_CARRIER, doubleSubCarrier);
    if (halfPower)
        page.Click(IDC_HALF_POWER);
    page.SetProtocol();

    const QStringList payloads{power, registers, "F000", "F1FF"};
    QVERIFY(board.WaitForPayloads(4, 2000));
    QCOMPARE(board.Payloads(), payloads);
    QCOMPARE(board.MalformedFrames(), 0);
    // The power command closes the port behind it: no reply is read, and the register write
    // opens the port again.
    const QStringList lines = PayloadLines(tool.TextsSinceMark());
    QCOMPARE(lines, QStringList({"--> " + power, kPort, "--> " + registers, kPort, "<-- OK",
                                 "--> F000", "<-- OK", "--> F1FF", "<-- OK"}));
    QCOMPARE(g_portOpen, 1);
    const int isoControl = registers.right(2).toInt(nullptr, 16);
    QCOMPARE(board.RegisterValue(0x00), halfPower ? 0x31 : 0x21);
    QCOMPARE(board.RegisterValue(0x01), isoControl);
    QCOMPARE(g_iso15693CodingMode, codingMode);
    QCOMPARE(g_protocolNotSet, 0);
    QVERIFY(tool.boxes.isEmpty());
}

void Iso15693SetupTest::setProtocolShowsSwitchDefaults_data() {
    QTest::addColumn<bool>("searching");
    QTest::addColumn<QStringList>("payloads");
    QTest::newRow("idle") << false << QStringList{"0CFF", "1000210100", "F000", "F1FF"};
    QTest::newRow("tag search running") << true << QStringList{"0CFF", "1000210100"};
}

void Iso15693SetupTest::setProtocolShowsSwitchDefaults() {
    QFETCH(bool, searching);
    QFETCH(QStringList, payloads);
    ToolFixture tool;
    SimulatedBoard& board = tool.AddBoard(3, {}, kBurstReplies);
    MainWindow& window = OpenOverBoard(tool, board);
    PageDriver page(window);
    ClickSwitch(window, IDC_AGC_ON);
    ClickSwitch(window, IDC_MAIN_CHANNEL_AM);
    QVERIFY(AgcShownOn(window));
    QVERIFY(!MainChannelAmShownOn(window));
    board.ClearPayloads();
    QCOMPARE(g_portOpen, 1);
    tool.Mark();

    g_tagSearchRunning = searching ? 1 : 0;
    page.SetProtocol();
    QVERIFY(board.WaitForPayloads(int(payloads.size()), 2000));
    QCOMPARE(board.Payloads(), payloads);
    // The open port takes the power command and is closed behind it: the register write
    // reopens it, and only then is a reply read.
    const QStringList lines = PayloadLines(tool.TextsSinceMark());
    QCOMPARE(lines.mid(0, 4), QStringList({"--> 0CFF", "--> 1000210100", kPort, "<-- OK"}));
    QCOMPARE(lines.size(), searching ? 4 : 8);
    QVERIFY(!AgcShownOn(window));
    QVERIFY(MainChannelAmShownOn(window));
    QVERIFY(tool.boxes.isEmpty());
}

void Iso15693SetupTest::setProtocolFailingAtPowerCommand_data() {
    QTest::addColumn<bool>("withBoard");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("no board") << false << "Failed to open port COM1";
    QTest::newRow("TRF7960 disabled") << true << "Enable TRF7960";
}

void Iso15693SetupTest::setProtocolFailingAtPowerCommand() {
    QFETCH(bool, withBoard);
    QFETCH(QString, refusal);
    ToolFixture tool;
    SimulatedBoard* board = withBoard ? &tool.AddBoard(3, {}, kBurstReplies) : nullptr;
    MainWindow& window = board ? OpenOverBoard(tool, *board) : tool.CreateMainWindow();
    PageDriver page(window);
    if (board)
        ClickSwitch(window, IDC_ENABLE_TRF);
    ClickSwitch(window, IDC_AGC_ON);
    ClickSwitch(window, IDC_MAIN_CHANNEL_AM);
    if (board)
        board->ClearPayloads();
    tool.boxes.clear();

    page.SetProtocol();
    QCOMPARE(tool.BoxTexts(), QStringList{refusal});
    QVERIFY(AgcShownOn(window));
    QVERIFY(!MainChannelAmShownOn(window));
    QCOMPARE(g_protocolNotSet, 1);
    QCOMPARE(g_iso15693CodingMode, -1);

    tool.boxes.clear();
    tool.Mark();
    page.Execute();
    QCOMPARE(tool.BoxTexts(), QStringList{"Please, set Protocol"});
    QVERIFY(tool.TextsSinceMark().isEmpty());
    if (board)
        QVERIFY(board->Payloads().isEmpty());
}

void Iso15693SetupTest::executeBeforeSetProtocol() {
    ToolFixture tool;
    SimulatedBoard& board = tool.AddBoard(3, OneTag(), kBurstReplies);
    PageDriver page(OpenOverBoard(tool, board));
    board.ClearPayloads();
    tool.Mark();

    page.Execute();
    // A prompt of the page: no log line, nothing on the line.
    QCOMPARE(tool.BoxTexts(), QStringList{"Please, set Protocol"});
    QCOMPARE(tool.boxes.first().owner, &page.Page());
    QCOMPARE(tool.boxes.first().caption, QStringLiteral("Talven"));
    QVERIFY(tool.TextsSinceMark().isEmpty());
    QVERIFY(page.Rows().isEmpty());

    // Once set up, the same click sends the inventory.
    tool.boxes.clear();
    page.SetProtocol();
    page.Execute();
    QVERIFY(tool.boxes.isEmpty());
    QCOMPARE(board.Payloads().last(), QStringLiteral("14040100"));
    QCOMPARE(page.Rows().size(), 1);
    QCOMPARE(board.Payloads().size(), 5);
}

void Iso15693SetupTest::builderRefusesAfterOtherProtocolOnly() {
    ToolFixture tool;
    SimulatedBoard& board = tool.AddBoard(3, OneTag(), kBurstReplies);
    PageDriver page(OpenOverBoard(tool, board));
    QCOMPARE(SetUp14443A(), 0);
    QCOMPARE(g_protocolNotSet, 0);
    QCOMPARE(g_iso15693CodingMode, -1);
    board.ClearPayloads();
    tool.Mark();

    QString reply = QStringLiteral("untouched");
    QCOMPARE(SendIso15693Request(kInventory, reply), 1);
    QCOMPARE(tool.TextsSinceMark(), QStringList{"Please, set Protocol"});
    QVERIFY(tool.boxes.isEmpty());
    QCOMPARE(reply, QStringLiteral("untouched"));

    page.Execute();
    QCOMPARE(tool.BoxTexts(), QStringList{"Please, set Protocol"});
    QCOMPARE(tool.TextsSinceMark(), QStringList{"Please, set Protocol"});
    QVERIFY(board.Payloads().isEmpty());
}

QTEST_MAIN(Iso15693SetupTest)
#include "tst_iso15693_setup.moc"
