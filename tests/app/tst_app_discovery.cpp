// Finding the reader at start and naming its port by hand: the real main window, simulated
// boards on virtual COM ports.
#include "app/main_window.h"
#include "app/main_window_template.h"
#include "link/reader_link.h"
#include "link/serial_port.h"
#include "log_patterns.h"
#include "steady_line.h"
#include "template_controls.h"
#include "tests/support/tool_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

const QString kProbeFrame = QStringLiteral("--> 0108000304FF0000");
const QString kFound = QStringLiteral("**** COM Port found! ****");
const QString kNotFound = QStringLiteral("**** COM Port NOT found! Check COM Port! ****");
const QString kErrorOpening = QStringLiteral("**** Error opening COM port! ****");
const QString kPortNotFoundBox = QStringLiteral("Port not found! Please select port manually.");

QStringList PortNames(int from, int downTo) {
    QStringList names;
    for (int n = from; n >= downTo; --n)
        names << QStringLiteral("COM%1").arg(n);
    return names;
}

BoardScenario IdentifiedAs(const QString& identification) {
    BoardScenario scenario;
    scenario.identification = identification;
    return scenario;
}

QLineEdit* PortEntry(MainWindow& window) {
    return qobject_cast<QLineEdit*>(window.Control(IDC_PORT_EDIT));
}

QWidget* SelectPortButton(MainWindow& window) {
    return window.Control(IDC_SELECT_PORT);
}

// How the board behind the typed name behaves.
enum class Behind { Nothing, Reader, SilentReader, OtherDevice };

} // namespace

Q_DECLARE_METATYPE(Behind)

class DiscoveryTest : public QObject {
    Q_OBJECT
private slots:
    void highestPortWinsAndLowerPortsAreNeverTried();
    void discoveryLogAndFirstCommand();
    void replyMarker_data();
    void replyMarker();
    void noReaderAsksForManualEntry();
    void manualEntry_data();
    void manualEntry();
    void manualEntryWhileReaderDisabled();
    void selectPortBindsAnew();
    void refusedPortsLoggedWithTheirReason();
};

void DiscoveryTest::highestPortWinsAndLowerPortsAreNeverTried() {
    ToolFixture tool(kSteadyTimeouts);
    SimulatedBoard& com3 = tool.AddBoard(3, {}, Unpaced());
    SimulatedBoard& com5 = tool.AddBoard(5, {}, Unpaced());
    tool.CreateMainWindow();
    QCOMPARE(g_portName, QStringLiteral("COM5"));
    QCOMPARE(com5.Payloads(), QStringList{"FF"});
    QVERIFY(!com3.WaitForPayloads(1, 300));
    QCOMPARE(MaskReplies(tool.LogFileTexts()),
             PortNames(9, 5) + QStringList({kProbeFrame, kAnyReply, kFound}));
    QVERIFY(tool.boxes.isEmpty());
}

void DiscoveryTest::discoveryLogAndFirstCommand() {
    ToolFixture tool(kSteadyTimeouts);
    SimulatedBoard& board = tool.AddBoard(3, {}, Unpaced());
    MainWindow& window = tool.CreateMainWindow();
    const QStringList texts = tool.LogFileTexts();
    QCOMPARE(MaskReplies(texts), PortNames(9, 3) + QStringList({kProbeFrame, kAnyReply, kFound}));
    QVERIFY2(texts[8].contains(QStringLiteral("TRF79")), qPrintable(texts[8]));
    for (const QString& line : tool.LogFileLines())
        QVERIFY2(IsWellFormedLogLine(line), qPrintable(line));
    QCOMPARE(g_portName, QStringLiteral("COM3"));
    QCOMPARE(g_portOpen, 0);
    QVERIFY(!g_portHandle.IsOpen());
    QVERIFY(tool.boxes.isEmpty());
    QVERIFY(!window.Control(IDC_PORT_EDIT)->isEnabled());
    QVERIFY(!SelectPortButton(window)->isEnabled());

    // The first command opens the port found, with the command time-outs.
    tool.Mark();
    ClickControl(window.Control(IDC_AGC_ON));
    QCOMPARE(MaskReplies(tool.TextsSinceMark()),
             QStringList({FrameLine("F0FF"), "COM3", kAnyReply}));
    QCOMPARE(board.Payloads(), QStringList({"FF", "F0FF"}));
    QCOMPARE(g_portOpen, 1);
    const PortTimeouts timeouts = g_portHandle.Timeouts();
    QCOMPARE(timeouts.readInterval, kSteadyTimeouts.readInterval);
    QCOMPARE(timeouts.readMultiplier, kSteadyTimeouts.readMultiplier);
    QCOMPARE(timeouts.readConstant, kSteadyTimeouts.readConstant);
    QCOMPARE(timeouts.writeMultiplier, kSteadyTimeouts.writeMultiplier);
    QCOMPARE(timeouts.writeConstant, kSteadyTimeouts.writeConstant);
}

void DiscoveryTest::replyMarker_data() {
    QTest::addColumn<QString>("identification");
    QTest::addColumn<bool>("taken");
    QTest::newRow("no marker") << "Acme HF reader 7960" << false;
    QTest::newRow("marker in lower case") << "trf7960 HF reader" << false;
    QTest::newRow("marker cut short") << "TRF7 HF reader" << false;
    QTest::newRow("marker at the very end") << "HF reader TRF79" << true;
}

// A board that answers without the marker is passed over; discovery goes on to the next port.
void DiscoveryTest::replyMarker() {
    QFETCH(QString, identification);
    QFETCH(bool, taken);
    ToolFixture tool(kSteadyTimeouts);
    SimulatedBoard& other = tool.AddBoard(6, IdentifiedAs(identification), Unpaced());
    SimulatedBoard& reader = tool.AddBoard(2, {}, Unpaced());
    tool.CreateMainWindow();
    QCOMPARE(other.Payloads(), QStringList{"FF"});
    const QStringList tried6 = PortNames(9, 6) + QStringList({kProbeFrame, kAnyReply});
    if (taken) {
        QCOMPARE(g_portName, QStringLiteral("COM6"));
        QCOMPARE(MaskReplies(tool.LogFileTexts()), tried6 + QStringList{kFound});
        QVERIFY(!reader.WaitForPayloads(1, 300));
        return;
    }
    QCOMPARE(g_portName, QStringLiteral("COM2"));
    QCOMPARE(MaskReplies(tool.LogFileTexts()),
             tried6 + PortNames(5, 2) + QStringList({kProbeFrame, kAnyReply, kFound}));
    QCOMPARE(reader.Payloads(), QStringList{"FF"});
    QCOMPARE(g_portOpen, 0);
}

void DiscoveryTest::noReaderAsksForManualEntry() {
    ToolFixture tool(kSteadyTimeouts);
    bool entryEnabledDuringBox = true;
    tool.onBox = [&](const ShownBox&) {
        entryEnabledDuringBox = tool.Window().Control(IDC_PORT_EDIT)->isEnabled() ||
                                SelectPortButton(tool.Window())->isEnabled();
    };
    MainWindow& window = tool.CreateMainWindow();
    QCOMPARE(tool.BoxTexts(), QStringList{kPortNotFoundBox});
    QCOMPARE(tool.boxes.first().caption, QStringLiteral("Error"));
    QCOMPARE(tool.boxes.first().owner, static_cast<QWidget*>(&window));
    QVERIFY2(!entryEnabledDuringBox, "the entry is enabled only after the box");
    QCOMPARE(tool.LogFileTexts(), PortNames(9, 0));
    QCOMPARE(g_portName, QStringLiteral("COM1"));
    QCOMPARE(g_portOpen, 0);

    QLineEdit* entry = PortEntry(window);
    QVERIFY(entry->isEnabled());
    QVERIFY(SelectPortButton(window)->isEnabled());
    QTest::keyClicks(entry, QStringLiteral("COM1234"));
    QCOMPARE(entry->text(), QStringLiteral("COM12"));
}

void DiscoveryTest::manualEntry_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<Behind>("behind"); // what sits on COM5
    QTest::addColumn<QString>("box");   // empty: none
    QTest::addColumn<QString>("portName");
    QTest::addColumn<QStringList>("log");
    const QStringList answered{kProbeFrame, kAnyReply};

    QTest::newRow("com5, reader") << "com5" << Behind::Reader << ""
                                  << "\\\\.\\com5" << answered + QStringList{kFound};
    QTest::newRow("COM5, reader") << "COM5" << Behind::Reader << ""
                                  << "\\\\.\\COM5" << answered + QStringList{kFound};
    QTest::newRow("Com5 is refused") << "Com5" << Behind::Reader << "Invalid Entry!"
                                     << "COM1" << QStringList();
    QTest::newRow("empty entry is refused") << "" << Behind::Reader << "Invalid Entry!"
                                            << "COM1" << QStringList();
    QTest::newRow("xCOMy does not open") << "xCOMy" << Behind::Reader << ""
                                         << "\\\\.\\xCOMy" << QStringList{kErrorOpening};
    QTest::newRow("COM7, nothing there") << "COM7" << Behind::Reader << ""
                                         << "\\\\.\\COM7" << QStringList{kErrorOpening};
    QTest::newRow("COM5, silent reader")
        << "COM5" << Behind::SilentReader << ""
        << "\\\\.\\COM5" << QStringList({kProbeFrame, "*** Read TIMEOUT ***", kNotFound});
    QTest::newRow("COM5, other device") << "COM5" << Behind::OtherDevice << ""
                                        << "\\\\.\\COM5" << answered + QStringList{kNotFound};
}

void DiscoveryTest::manualEntry() {
    QFETCH(QString, entry);
    QFETCH(Behind, behind);
    QFETCH(QString, box);
    QFETCH(QString, portName);
    QFETCH(QStringList, log);
    ToolFixture tool(kSteadyTimeouts);
    MainWindow& window = tool.CreateMainWindow();
    tool.boxes.clear();
    // Plugged in after discovery gave up, as an operator would.
    const BoardFaults faults =
        Unpaced(behind == Behind::SilentReader ? SilentBoard() : BoardFaults{});
    SimulatedBoard& board = tool.AddBoard(
        5, IdentifiedAs(behind == Behind::OtherDevice ? "Modem V.92" : "TRF7960"), faults);
    tool.Mark();

    QTest::keyClicks(PortEntry(window), entry);
    QCOMPARE(PortEntry(window)->text(), entry);
    ClickControl(SelectPortButton(window));

    QCOMPARE(MaskReplies(tool.TextsSinceMark()), log);
    QCOMPARE(g_portName, portName);
    if (box.isEmpty()) {
        QVERIFY2(tool.boxes.isEmpty(), qPrintable(tool.BoxTexts().join(" | ")));
    } else {
        QCOMPARE(tool.BoxTexts(), QStringList{box});
        QCOMPARE(tool.boxes.first().caption, QStringLiteral("Error"));
        QCOMPARE(tool.boxes.first().owner, static_cast<QWidget*>(&window));
    }
    const bool probed = log.contains(kProbeFrame);
    if (probed)
        QCOMPARE(board.Payloads(), QStringList{"FF"});
    else
        QVERIFY(!board.WaitForPayloads(1, 200));
    QCOMPARE(g_portOpen, 0);
    QVERIFY(!g_portHandle.IsOpen());
    QVERIFY(PortEntry(window)->isEnabled());
    QVERIFY(SelectPortButton(window)->isEnabled());
}

// The gate of the disabled reader refuses the probe too.
void DiscoveryTest::manualEntryWhileReaderDisabled() {
    ToolFixture tool(kSteadyTimeouts);
    MainWindow& window = tool.CreateMainWindow();
    SimulatedBoard& board = tool.AddBoard(5, {}, Unpaced());
    ClickControl(window.Control(IDC_ENABLE_TRF));
    QCOMPARE(topEnableTRF, 0);
    tool.boxes.clear();
    tool.Mark();

    QTest::keyClicks(PortEntry(window), QStringLiteral("COM5"));
    ClickControl(SelectPortButton(window));

    QCOMPARE(tool.BoxTexts(), QStringList{"Enable TRF7960"});
    QCOMPARE(tool.boxes.first().caption, QStringLiteral("Talven"));
    QCOMPARE(tool.TextsSinceMark(), QStringList({"Enable TRF7960", kErrorOpening}));
    QVERIFY(!board.WaitForPayloads(1, 200));
    QCOMPARE(g_portOpen, 0);
}

// The port a selection found stays with that board when its name is relinked; the next
// selection starts from where the name leads then.
void DiscoveryTest::selectPortBindsAnew() {
    ToolFixture tool(kSteadyTimeouts);
    MainWindow& window = tool.CreateMainWindow();
    SimulatedBoard& first = tool.AddBoard(5, {}, Unpaced());
    QTest::keyClicks(PortEntry(window), QStringLiteral("COM5"));
    ClickControl(SelectPortButton(window));
    SimulatedBoard& second = tool.AddBoard(6, {}, Unpaced());
    SimulatedBoard& modem = tool.AddBoard(7, IdentifiedAs("Modem V.92"), Unpaced());
    tool.LinkPort(5, second.SlavePath());
    QCOMPARE(SendCommand(QStringLiteral("F0FF"), 1), 0);
    QVERIFY(first.WaitForPayloads(2, 2000));
    QCOMPARE(first.Payloads(), QStringList({"FF", "F0FF"}));

    tool.Mark();
    ClickControl(SelectPortButton(window));
    QCOMPARE(MaskReplies(tool.TextsSinceMark()), QStringList({kProbeFrame, kAnyReply, kFound}));
    QCOMPARE(SendCommand(QStringLiteral("F000"), 1), 0);
    QVERIFY(second.WaitForPayloads(2, 2000));
    QCOMPARE(second.Payloads(), QStringList({"FF", "F000"}));

    // A selection that finds no reader leaves the name leading where it leads.
    tool.LinkPort(5, modem.SlavePath());
    ClickControl(SelectPortButton(window));
    QCOMPARE(SendCommand(QStringLiteral("F000"), 1), 0);
    QVERIFY(modem.WaitForPayloads(2, 2000));
    QCOMPARE(modem.Payloads(), QStringList({"FF", "F000"}));
    QCOMPARE(first.Payloads().size(), 2);
    QCOMPARE(second.Payloads().size(), 2);
}

// Discovery still skips a port it cannot open, but one that is there says why after its name
// line; one that is not there says nothing.
void DiscoveryTest::refusedPortsLoggedWithTheirReason() {
    ToolFixture tool(kSteadyTimeouts);
    tool.AddBoard(3, {}, Unpaced());
    tool.AddBoard(7, {}, Unpaced());
    tool.LinkPort(8, QStringLiteral("/dev/null"));
    tool.LinkPort(6, tool.PortDir() + QStringLiteral("/nothing-here"));
    SerialLine holder;
    QVERIFY(holder.Open(tool.PortDir() + QStringLiteral("/COM7")));
    tool.CreateMainWindow();
    QCOMPARE(g_portName, QStringLiteral("COM3"));
    QCOMPARE(MaskReplies(tool.LogFileTexts()),
             QStringList({"COM9", "COM8", "COM8 cannot be opened: not a serial device", "COM7",
                          "COM7 cannot be opened: port in use (another program holds it)"}) +
                 PortNames(6, 3) + QStringList({kProbeFrame, kAnyReply, kFound}));
    QVERIFY(tool.boxes.isEmpty());
}

QTEST_MAIN(DiscoveryTest)
#include "tst_app_discovery.moc"
