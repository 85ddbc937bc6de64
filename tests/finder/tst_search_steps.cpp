// The three search steps of the tag finder over the real link, against the simulated board.
#include "app/main_window.h"
#include "app/main_window_template.h"
#include "finder/search_14443a.h"
#include "finder/search_14443b.h"
#include "finder/search_15693.h"
#include "finder_field.h"
#include "finder_page_probe.h"
#include "iso15693/iso15693_page_template.h"
#include "iso15693/iso15693_request.h"
#include "link/reader_link.h"
#include "link/serial_port.h"
#include "tests/support/tool_fixture.h"

#include <QTest>

namespace {

enum class Protocol { Iso15693, Iso14443A, Iso14443B };

// Returns the step's own result: the tests expect 0 when the tags were read and 1 when the first
// frame could not be sent. -1 only for a value outside the enum.
int RunStep(Protocol protocol, IdList& ids) {
    switch (protocol) {
    case Protocol::Iso15693:
        return Search15693(ids);
    case Protocol::Iso14443A:
        return Search14443A(ids);
    case Protocol::Iso14443B:
        return Search14443B(ids);
    }
    return -1;
}

// Chooses half power on the "15693" page and applies it with Set Protocol, as an operator would.
void ChooseHalfPower(MainWindow& window) {
    Dialog* page = window.Tabs().Page(0);
    // Half power is clicked first so that Set Protocol applies it.
    Click(page->Control(IDC_HALF_POWER));
    Click(page->Control(IDC_SET_PROTOCOL));
}

} // namespace

// Lets Protocol be a QTest column.
Q_DECLARE_METATYPE(Protocol)

class SearchStepsTest : public QObject {
    Q_OBJECT
private slots:
    void framesAndIds_data();
    void framesAndIds();
    void firstFrameNotSent_data();
    void firstFrameNotSent();
};

void SearchStepsTest::framesAndIds_data() {
    QTest::addColumn<Protocol>("protocol");
    QTest::addColumn<bool>("halfPower");
    QTest::addColumn<QStringList>("payloads");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("15693") << Protocol::Iso15693 << false << StepPayloads15693()
                           << MixedFieldIds15693();
    // The frames for this row are listed out in full here, so that the half-power setting chosen
    // above shows in what is sent.
    QTest::newRow("15693 at half power")
        << Protocol::Iso15693 << true << QStringList({"0C00", "1000310102", "14060100"})
        << MixedFieldIds15693();
    QTest::newRow("14443A") << Protocol::Iso14443A << false << StepPayloads14443A()
                            << MixedFieldIds14443A();
    QTest::newRow("14443B") << Protocol::Iso14443B << false << StepPayloads14443B()
                            << MixedFieldIds14443B();
}

void SearchStepsTest::framesAndIds() {
    QFETCH(Protocol, protocol);
    QFETCH(bool, halfPower);
    QFETCH(QStringList, payloads);
    QFETCH(QStringList, ids);
    ToolFixture tool;
    SimulatedBoard& board = tool.AddBoard(3, MixedField());
    MainWindow& window = CreateWindowOn(tool, QStringLiteral("COM3"));
    if (halfPower)
        ChooseHalfPower(window);
    QCOMPARE(tool.BoxTexts(), QStringList());
    // The steps run inside a search, where set-ups leave the switches alone.
    g_tagSearchRunning = 1;
    // Set to 1 beforehand so that the check after each call proves the step cleared it.
    g_protocolNotSet = 1;
    // Cleared so that the board's payloads afterwards are exactly those of the two calls.
    board.ClearPayloads();

    // Each call sets the reader up again and finds the same tags.
    for (int call = 0; call < 2; ++call) {
        tool.Mark();
        // Read before the step, because the port's name is logged only when the first frame has to
        // open a closed port.
        const bool portWasOpen = g_portOpen == 1;
        IdList found;
        QCOMPARE(RunStep(protocol, found), 0);
        QCOMPARE(found.Ids(), ids);
        QCOMPARE(g_protocolNotSet, 0);
        const QStringList texts = tool.TextsSinceMark();
        QCOMPARE(SentPayloads(texts), payloads);
        // Nothing is read after the first set-up frame: the port closes behind it, and the next
        // frame opens it again (its name is logged).
        QStringList expected{FrameLine(payloads[0])};
        if (!portWasOpen)
            expected << "COM3";
        expected << FrameLine(payloads[1]) << "COM3";
        QCOMPARE(texts.mid(0, expected.size()), expected);
        // After the expected prefix come exactly three lines: a reply to the second frame, the
        // third frame, and a reply that starts with a bracketed token.
        QCOMPARE(texts.size(), expected.size() + 3);
        QVERIFY2(texts[expected.size()].startsWith(QStringLiteral("<-- ")),
                 qPrintable(texts[expected.size()]));
        QCOMPARE(texts[expected.size() + 1], FrameLine(payloads[2]));
        QVERIFY2(texts[expected.size() + 2].startsWith(QStringLiteral("<-- [")),
                 qPrintable(texts[expected.size() + 2]));
    }
    // The board takes in frames on its own; wait up to 2000 ms for three payloads from each call.
    QVERIFY(board.WaitForPayloads(6, 2000));
    QCOMPARE(board.Payloads(), payloads + payloads);
    if (protocol == Protocol::Iso15693)
        QCOMPARE(g_iso15693CodingMode, 0);
    QCOMPARE(tool.BoxTexts(), QStringList());
}

void SearchStepsTest::firstFrameNotSent_data() {
    QTest::addColumn<Protocol>("protocol");
    QTest::addColumn<bool>("readerDisabled"); // else the port names no board
    QTest::addColumn<QString>("firstPayload");
    const struct {
        const char* name;
        Protocol protocol;
        const char* firstPayload;
    } steps[] = {{"15693", Protocol::Iso15693, "0CFF"},
                 {"14443A", Protocol::Iso14443A, "0AFF"},
                 {"14443B", Protocol::Iso14443B, "0BFF"}};
    for (const auto& step : steps) {
        QTest::addRow("%s, no board on the port", step.name)
            << step.protocol << false << QString::fromLatin1(step.firstPayload);
        QTest::addRow("%s, reader disabled", step.name)
            << step.protocol << true << QString::fromLatin1(step.firstPayload);
    }
}

void SearchStepsTest::firstFrameNotSent() {
    QFETCH(Protocol, protocol);
    QFETCH(bool, readerDisabled);
    QFETCH(QString, firstPayload);
    ToolFixture tool;
    SimulatedBoard& board = tool.AddBoard(3, MixedField());
    // The board is on port 3, so COM7 fails to open. The disabled case needs a working COM3, so
    // that only the disabled reader stops the step.
    MainWindow& window =
        CreateWindowOn(tool, readerDisabled ? QStringLiteral("COM3") : QStringLiteral("COM7"));
    if (readerDisabled) {
        // Clicking "Enable TRF" here turns the reader off, which sends 03FF to the board.
        Click(window.Control(IDC_ENABLE_TRF));
        QCOMPARE(topEnableTRF, 0);
        QVERIFY(board.Payloads().contains(QStringLiteral("03FF")));
    }
    board.ClearPayloads();
    // Board payloads and message boxes are cleared so that only this step's output is checked.
    tool.boxes.clear();
    g_tagSearchRunning = 1;
    tool.Mark();

    IdList found;
    QCOMPARE(RunStep(protocol, found), 1);
    QVERIFY(found.IsEmpty());
    const QString error = readerDisabled ? QStringLiteral("Enable TRF7960")
                                         : QStringLiteral("Failed to open port COM7");
    QCOMPARE(tool.BoxTexts(), QStringList{error});
    const QStringList expected =
        readerDisabled ? QStringList{error} : QStringList{FrameLine(firstPayload), "COM7", error};
    QCOMPARE(tool.TextsSinceMark(), expected);
    // No payload arriving within 300 ms shows that nothing reached the board.
    QVERIFY(!board.WaitForPayloads(1, 300));
}

QTEST_MAIN(SearchStepsTest)
#include "tst_search_steps.moc"
