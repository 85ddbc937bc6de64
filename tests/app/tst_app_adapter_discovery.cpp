// The window's discovery with its own probe read (3 ms between bytes) against boards behind the
// USB serial adapters people plug in, with the reader's marker at the start, the middle and the
// end of an identification longer than one USB packet. The rates are bench_adapters' figures;
// here every case must find the reader and log its reply on one line.
#include "app/main_window.h"
#include "link/port_timeouts.h"
#include "link/reader_discovery.h"
#include "link/serial_port.h"
#include "tests/support/tool_fixture.h"

#include <QTest>

namespace {

constexpr qsizetype kLength = 100;

QString Identification(qsizetype markerAt) {
    QString text = QStringLiteral("Talven HF reader board, firmware 2.4.1, serial 0042, ISO 15693 "
                                  "ISO 14443A ISO 14443B, 115200 8N1. ")
                       .repeated(2)
                       .left(kLength - 7);
    return text.insert(markerAt, QStringLiteral("TRF7960"));
}

} // namespace

class AdapterDiscoveryTest : public QObject {
    Q_OBJECT
private slots:
    void found_data();
    void found();
};

void AdapterDiscoveryTest::found_data() {
    QTest::addColumn<QString>("adapter");
    QTest::addColumn<int>("latencyTimerMs");
    QTest::addColumn<int>("markerAt");
    for (const auto& [name, timer] :
         {std::pair{"direct", 0}, std::pair{"cdc-acm", 0}, std::pair{"ftdi", 16}}) {
        for (const auto& [where, at] :
             {std::pair{"start", 0}, std::pair{"middle", 46}, std::pair{"end", 93}}) {
            QTest::addRow("%s, marker at the %s", name, where)
                << QString::fromLatin1(name) << timer << at;
        }
    }
}

void AdapterDiscoveryTest::found() {
    QFETCH(QString, adapter);
    QFETCH(int, latencyTimerMs);
    QFETCH(int, markerAt);
    const QString identification = Identification(markerAt);
    ToolFixture tool;
    g_probeTimeouts = kProbeTimeouts; // the tool's own probe read
    BoardScenario scenario;
    scenario.identification = identification;
    SimulatedBoard& board = tool.AddBoard(3, scenario);
    board.SetFaults(BoardFaults{}); // paced: the adapter hands the bytes over as it does
    board.SetAdapter(*sim::AdapterNamed(adapter, latencyTimerMs));
    // Several discoveries, so that the FTDI timer meets the reply at different points.
    for (int run = 0; run < 5; ++run) {
        g_portName.clear();
        tool.Mark();
        if (run == 0)
            tool.CreateMainWindow();
        else
            QCOMPARE(FindReaderPort(), 1);
        QCOMPARE(g_portName, QStringLiteral("COM3"));
        QStringList replies;
        for (const QString& text : tool.TextsSinceMark()) {
            if (text.startsWith(QStringLiteral("<-- ")) && !text.startsWith("<-- (late)"))
                replies.append(text.mid(4));
        }
        // One reply line, holding the marker; the reply never ends before it.
        QCOMPARE(replies.size(), 1);
        QVERIFY2(replies.first().contains(QStringLiteral("TRF79")), qPrintable(replies.first()));
        QVERIFY(identification.contains(replies.first()));
        // A late rest of the reply is read off before the next discovery's frame.
        QTest::qWait(50);
    }
}

QTEST_MAIN(AdapterDiscoveryTest)
#include "tst_app_adapter_discovery.moc"
