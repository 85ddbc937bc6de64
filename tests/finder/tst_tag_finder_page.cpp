// The "Find tags" page end to end: the real main window offscreen, its timer running, the real
// link and a simulated board.
#include "app/main_window.h"
#include "app/main_window_template.h"
#include "finder/tag_finder_page.h"
#include "finder/tag_finder_page_template.h"
#include "finder_field.h"
#include "finder_page_probe.h"
#include "iso15693/iso15693_page_template.h"
#include "iso15693/iso15693_request.h"
#include "link/reader_link.h"
#include "tests/support/operator_input.h"
#include "tests/support/tool_fixture.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <thread>

namespace {

// Every poll of a running search takes a few hundred milliseconds against a board that answers,
// and seconds against a silent one; these only bound a hang.
constexpr int kTickWaitMs = 20000;

const QString kTimeout = QStringLiteral("*** Read TIMEOUT ***");

QStringList PayloadsOf(int groupIndex) {
    switch (groupIndex) {
    case 0:
        return StepPayloads15693();
    case 1:
        return StepPayloads14443A();
    default:
        return StepPayloads14443B();
    }
}

QStringList IdsOf(int groupIndex) {
    switch (groupIndex) {
    case 0:
        return MixedFieldIds15693();
    case 1:
        return MixedFieldIds14443A();
    default:
        return MixedFieldIds14443B();
    }
}

QStringList OneTickPayloads() {
    return StepPayloads15693() + StepPayloads14443A() + StepPayloads14443B();
}

// The texts of the six count and list boxes, in group order.
QStringList GroupTexts(const Dialog& page) {
    QStringList texts;
    for (const FinderGroup& group : kFinderGroups)
        texts << ControlText(page, group.countBox) << ControlText(page, group.listBox);
    return texts;
}

bool ContainsAny(const QStringList& sent, const QStringList& payloads) {
    for (const QString& payload : payloads) {
        if (sent.contains(payload))
            return true;
    }
    return false;
}

} // namespace

class TagFinderPageTest : public QObject {
    Q_OBJECT
private slots:
    void runSendsNothingUntilFirstTickThenFillsGroups();
    void stopEmptiesPageAndLogBoxShowsNewLinesAgain();
    void uncheckedProtocolKeepsItsLastResult_data();
    void uncheckedProtocolKeepsItsLastResult();
    void selectAllSetsAndClearsProtocols();
    void indicatorContinuesAcrossStopAndRun();
    void foreignTimerIdsDoNothing();
    void switchingToIso15693PageKeepsSearching();
    void linkFailureShownOncePerRun_data();
    void linkFailureShownOncePerRun();
    void stopDuringATickCutsItShort();
    void searchLeavesIso15693PageReady();
    void silentBoardShowsNothingFound();
};

void TagFinderPageTest::runSendsNothingUntilFirstTickThenFillsGroups() {
    ToolFixture tool;
    SimulatedBoard& board = tool.AddBoard(3, MixedField());
    MainWindow& window = CreateWindowOn(tool, QStringLiteral("COM3"));
    QVERIFY(ShowPage(window, 1));
    TagFinderPage& page = *FinderPage(window);
    QCOMPARE(ControlText(page, IDC_RUN_STOP), QStringLiteral("Run"));
    QVERIFY(!IsShown(page, IDC_ACTIVITY));
    board.ClearPayloads();
    tool.Mark();

    Click(page.Control(IDC_RUN_STOP));
    QCOMPARE(ControlText(page, IDC_RUN_STOP), QStringLiteral("Stop"));
    QVERIFY(IsShown(page, IDC_ACTIVITY));
    QCOMPARE(ControlText(page, IDC_ACTIVITY), QStringLiteral("o"));
    QCOMPARE(g_tagSearchRunning, 1);
    QVERIFY(page.HasTimer(TagFinderPage::kSearchTimer));
    QCOMPARE(tool.TextsSinceMark(), QStringList());
    QCOMPARE(GroupTexts(page), QStringList(6));

    QTRY_COMPARE_WITH_TIMEOUT(ControlText(page, IDC_COUNT_14443B), QStringLiteral("2"),
                              kTickWaitMs);
    for (int g = 0; g < 3; ++g) {
        const FinderGroup& group = kFinderGroups[g];
        QCOMPARE(ControlText(page, group.countBox), QString::number(IdsOf(g).size()));
        QCOMPARE(ControlText(page, group.listBox), IdsOf(g).join(QStringLiteral("\r\n")));
    }
    // Every tick sets each protocol up again, in protocol order, and leaves the switches alone.
    QTRY_VERIFY_WITH_TIMEOUT(board.Payloads().size() >= 18, kTickWaitMs);
    QCOMPARE(board.Payloads().mid(0, 18), OneTickPayloads() + OneTickPayloads());
}

void TagFinderPageTest::stopEmptiesPageAndLogBoxShowsNewLinesAgain() {
    ToolFixture tool;
    tool.AddBoard(3, MixedField());
    MainWindow& window = CreateWindowOn(tool, QStringLiteral("COM3"));
    QVERIFY(ShowPage(window, 1));
    TagFinderPage& page = *FinderPage(window);
    const QString boxBeforeRun = ControlText(window, IDC_LOG);
    const int linesBeforeRun = int(tool.LogFileLines().size());
    QCOMPARE(LogBoxTexts(window), tool.LogFileTexts());

    Click(page.Control(IDC_RUN_STOP));
    QTRY_COMPARE_WITH_TIMEOUT(ControlText(page, IDC_COUNT_14443B), QStringLiteral("2"),
                              kTickWaitMs);
    QVERIFY(tool.LogFileLines().size() >= linesBeforeRun + 9);
    QCOMPARE(ControlText(window, IDC_LOG), boxBeforeRun);

    Click(page.Control(IDC_RUN_STOP));
    QCOMPARE(g_tagSearchRunning, 0);
    QCOMPARE(ControlText(page, IDC_RUN_STOP), QStringLiteral("Run"));
    QVERIFY(!IsShown(page, IDC_ACTIVITY));
    QCOMPARE(GroupTexts(page), QStringList(6));
    QVERIFY(!page.HasTimer(TagFinderPage::kSearchTimer));
    const int linesAtStop = int(tool.LogFileLines().size());

    // The next exchange shows in the box again; what the search logged stays in the file only.
    Click(window.Control(IDC_AGC_ON));
    const QStringList file = tool.LogFileTexts();
    QVERIFY(file.size() > linesAtStop);
    QCOMPARE(LogBoxTexts(window), file.mid(0, linesBeforeRun) + file.mid(linesAtStop));

    QTest::qWait(3 * TagFinderPage::kSearchPeriodMs);
    QCOMPARE(tool.LogFileTexts(), file);
}

void TagFinderPageTest::uncheckedProtocolKeepsItsLastResult_data() {
    QTest::addColumn<QList<int>>("unchecked"); // indices into kFinderGroups
    QTest::newRow("15693") << QList<int>{0};
    QTest::newRow("14443A") << QList<int>{1};
    QTest::newRow("14443B") << QList<int>{2};
    QTest::newRow("all three") << QList<int>{0, 1, 2};
}

void TagFinderPageTest::uncheckedProtocolKeepsItsLastResult() {
    QFETCH(QList<int>, unchecked);
    ToolFixture tool;
    SimulatedBoard& board = tool.AddBoard(3, MixedField());
    MainWindow& window = CreateWindowOn(tool, QStringLiteral("COM3"));
    QVERIFY(ShowPage(window, 1));
    TagFinderPage& page = *FinderPage(window);
    Click(page.Control(IDC_RUN_STOP));
    QTRY_COMPARE_WITH_TIMEOUT(ControlText(page, IDC_COUNT_14443B), QStringLiteral("2"),
                              kTickWaitMs);

    for (int g : unchecked) {
        Click(page.Control(kFinderGroups[g].useBox));
        QVERIFY(!IsChecked(page, kFinderGroups[g].useBox));
    }
    QVERIFY(IsChecked(page, IDC_SELECT_ALL));
    // From now on a protocol still searched finds nothing, so its group visibly changes.
    BoardFaults silent;
    silent.silent = true;
    board.SetFaults(silent);
    // A tick already due runs now, before the count starts.
    QCoreApplication::sendPostedEvents();
    const QStringList before = GroupTexts(page);
    const QString indicator = ControlText(page, IDC_ACTIVITY);
    const int frame = g_indicatorFrame;
    const int boardPayloads = int(board.Payloads().size());
    tool.Mark();

    // Ticks are counted by the first frame each one sends; with nothing to search, by the
    // indicator's frame moving on.
    QList<int> searched;
    for (int g = 0; g < 3; ++g) {
        if (!unchecked.contains(g))
            searched << g;
    }
    const auto ticksSoFar = [&] {
        return int(SentPayloads(tool.TextsSinceMark()).count(PayloadsOf(searched.first()).first()));
    };
    if (searched.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(g_indicatorFrame != frame, kTickWaitMs);
        QTest::qWait(3 * TagFinderPage::kSearchPeriodMs);
    } else {
        // Two whole ticks: the third has begun.
        QTRY_VERIFY_WITH_TIMEOUT(ticksSoFar() >= 3, kTickWaitMs);
    }
    const QStringList sent = SentPayloads(tool.TextsSinceMark());
    const QStringList after = GroupTexts(page);
    for (int g = 0; g < 3; ++g) {
        const QByteArray name = kFinderGroups[g].name;
        if (unchecked.contains(g)) {
            QVERIFY2(!ContainsAny(sent, PayloadsOf(g)), name);
            QCOMPARE(after.mid(2 * g, 2), before.mid(2 * g, 2));
        } else {
            QVERIFY2(sent.contains(PayloadsOf(g).last()), name);
            QCOMPARE(after.mid(2 * g, 2), QStringList({"0", ""}));
        }
    }
    // One frame per tick.
    Click(page.Control(IDC_RUN_STOP));
    if (!searched.isEmpty())
        QCOMPARE(g_indicatorFrame, (frame + ticksSoFar()) % 5);
    if (unchecked.size() == 3) {
        QCOMPARE(sent, QStringList());
        QCOMPARE(int(board.Payloads().size()), boardPayloads);
        QCOMPARE(ControlText(page, IDC_ACTIVITY), indicator);
    }
}

void TagFinderPageTest::selectAllSetsAndClearsProtocols() {
    ToolFixture tool;
    MainWindow& window = tool.CreateMainWindow();
    QVERIFY(ShowPage(window, 1));
    TagFinderPage& page = *FinderPage(window);
    const auto checkStates = [&page] {
        QList<bool> states{IsChecked(page, IDC_SELECT_ALL)};
        for (const FinderGroup& group : kFinderGroups)
            states << IsChecked(page, group.useBox);
        return states;
    };
    QCOMPARE(checkStates(), QList<bool>({true, true, true, true}));

    Click(page.Control(IDC_SELECT_ALL));
    QCOMPARE(checkStates(), QList<bool>({false, false, false, false}));
    Click(page.Control(IDC_SELECT_ALL));
    QCOMPARE(checkStates(), QList<bool>({true, true, true, true}));
    // The protocol boxes never move "Select All".
    Click(page.Control(IDC_USE_14443A));
    QCOMPARE(checkStates(), QList<bool>({true, true, false, true}));
    Click(page.Control(IDC_SELECT_ALL));
    QCOMPARE(checkStates(), QList<bool>({false, false, false, false}));
    Click(page.Control(IDC_USE_15693));
    QCOMPARE(checkStates(), QList<bool>({false, true, false, false}));
}

void TagFinderPageTest::indicatorContinuesAcrossStopAndRun() {
    ToolFixture tool;
    tool.AddBoard(3);
    MainWindow& window = CreateWindowOn(tool, QStringLiteral("COM3"));
    QVERIFY(ShowPage(window, 1));
    TagFinderPage& page = *FinderPage(window);
    // One protocol keeps the ticks short.
    Click(page.Control(IDC_USE_15693));
    Click(page.Control(IDC_USE_14443A));
    TimerEventWatch watch(page);

    Click(page.Control(IDC_RUN_STOP));
    QTRY_VERIFY_WITH_TIMEOUT(watch.events >= 8, kTickWaitMs);
    Click(page.Control(IDC_RUN_STOP));
    const QString shownAtStop = ControlText(page, IDC_ACTIVITY);
    const int frameAtStop = g_indicatorFrame;

    Click(page.Control(IDC_RUN_STOP));
    QVERIFY(IsShown(page, IDC_ACTIVITY));
    QCOMPARE(ControlText(page, IDC_ACTIVITY), shownAtStop);
    QCOMPARE(g_indicatorFrame, frameAtStop);
    const int eventsAtRun = watch.events;
    QTRY_VERIFY_WITH_TIMEOUT(watch.events >= eventsAtRun + 3, kTickWaitMs);
    Click(page.Control(IDC_RUN_STOP));

    // Before the first tick the label shows the template's text; after it one frame per tick,
    // one cycle running on through Stop and Run. (A tick that outlasts the period sees the timer
    // again while it runs: the same frame twice in a row.)
    QStringList shown;
    for (const QString& text : watch.indicatorAtEvent) {
        if (shown.isEmpty() || shown.last() != text)
            shown << text;
    }
    QCOMPARE(shown.first(), QStringLiteral("o"));
    for (int i = 1; i < shown.size(); ++i)
        QCOMPARE(shown[i], kIndicatorFrames[(i - 1) % 5]);
    QVERIFY(shown.size() >= 7);
}

void TagFinderPageTest::foreignTimerIdsDoNothing() {
    ToolFixture tool;
    tool.AddBoard(3, MixedField());
    MainWindow& window = CreateWindowOn(tool, QStringLiteral("COM3"));
    QVERIFY(ShowPage(window, 1));
    TagFinderPage& page = *FinderPage(window);
    TimerEventWatch watch(page);
    const QString indicator = ControlText(page, IDC_ACTIVITY);
    tool.Mark();

    page.OnTimer(2);
    // An id that no timer of the page has.
    QCoreApplication::postEvent(&page, new QTimerEvent(0x7ffff00));
    QTRY_COMPARE(watch.events, 1);
    QCOMPARE(tool.TextsSinceMark(), QStringList());
    QCOMPARE(g_indicatorFrame, 0);
    QCOMPARE(ControlText(page, IDC_ACTIVITY), indicator);
    QCOMPARE(GroupTexts(page), QStringList(6));

    // The search timer's id does tick, so the checks above can tell.
    page.OnTimer(TagFinderPage::kSearchTimer);
    QCOMPARE(g_indicatorFrame, 1);
    QCOMPARE(ControlText(page, IDC_ACTIVITY), kIndicatorFrames[0]);
    QCOMPARE(ControlText(page, IDC_COUNT_15693), QStringLiteral("3"));
}

void TagFinderPageTest::switchingToIso15693PageKeepsSearching() {
    ToolFixture tool;
    tool.AddBoard(3, MixedField());
    MainWindow& window = CreateWindowOn(tool, QStringLiteral("COM3"));
    QVERIFY(ShowPage(window, 1));
    TagFinderPage& page = *FinderPage(window);
    Click(page.Control(IDC_RUN_STOP));
    QTRY_COMPARE_WITH_TIMEOUT(ControlText(page, IDC_COUNT_14443B), QStringLiteral("2"),
                              kTickWaitMs);

    QVERIFY(ShowPage(window, 0));
    QVERIFY(!page.isVisible());
    tool.Mark();
    QTRY_VERIFY_WITH_TIMEOUT(SentPayloads(tool.TextsSinceMark()).count(QStringLiteral("B004")) >= 2,
                             kTickWaitMs);
    QCOMPARE(g_tagSearchRunning, 1);
    QCOMPARE(ControlText(page, IDC_RUN_STOP), QStringLiteral("Stop"));
    QVERIFY(page.HasTimer(TagFinderPage::kSearchTimer));
    QCOMPARE(ControlText(page, IDC_COUNT_15693), QStringLiteral("3"));
}

void TagFinderPageTest::linkFailureShownOncePerRun_data() {
    QTest::addColumn<bool>("unplug"); // else the operator clears "Enable TRF7960"
    QTest::newRow("board unplugged") << true;
    QTest::newRow("reader disabled") << false;
}

// The operator's path: the search runs, the reader fails, one box is read and answered, the
// search goes on quietly, and Stop, clicked whenever the operator gets to it, ends it.
void TagFinderPageTest::linkFailureShownOncePerRun() {
    QFETCH(bool, unplug);
    ToolFixture tool;
    SimulatedBoard& board = tool.AddBoard(3, MixedField());
    MainWindow& window = CreateWindowOn(tool, QStringLiteral("COM3"));
    QVERIFY(ShowPage(window, 1));
    TagFinderPage& page = *FinderPage(window);
    BoxAnswerer operatorAtBoxes;
    const OperatorClick runStop(page.Control(IDC_RUN_STOP));
    const OperatorClick enableTrf(window.Control(IDC_ENABLE_TRF));
    const QString error =
        unplug ? QStringLiteral("Failed to open port COM3") : QStringLiteral("Enable TRF7960");

    // The reader fails (unplugged, or disabled by the operator), and comes back.
    const auto failReader = [&] {
        if (unplug)
            board.Unplug();
        else
            enableTrf.Queue();
    };
    const auto restoreReader = [&] {
        if (unplug)
            QVERIFY(board.Plug(tool.PortDir(), 3));
        else
            enableTrf.Queue();
    };

    runStop.Queue();
    QTRY_COMPARE_WITH_TIMEOUT(ControlText(page, IDC_COUNT_14443B), QStringLiteral("2"),
                              kTickWaitMs);
    failReader();
    QTRY_COMPARE_WITH_TIMEOUT(operatorAtBoxes.answered, QStringList{error}, kTickWaitMs);
    // The search goes on, each failure logged and none shown again.
    const int logged = int(tool.LogFileTexts().count(error));
    QTRY_VERIFY_WITH_TIMEOUT(tool.LogFileTexts().count(error) >= logged + 6, kTickWaitMs);
    QCOMPARE(g_tagSearchRunning, 1);
    QCOMPARE(GroupTexts(page), QStringList({"0", "", "0", "", "0", ""}));

    // The reader back: the search finds the tags again, and a new failure is told again.
    restoreReader();
    QTRY_COMPARE_WITH_TIMEOUT(ControlText(page, IDC_COUNT_14443B), QStringLiteral("2"),
                              kTickWaitMs);
    failReader();
    QTRY_COMPARE_WITH_TIMEOUT(operatorAtBoxes.answered, QStringList({error, error}), kTickWaitMs);

    runStop.Queue();
    QTRY_COMPARE_WITH_TIMEOUT(g_tagSearchRunning, 0, kTickWaitMs);
    QCOMPARE(ControlText(page, IDC_RUN_STOP), QStringLiteral("Run"));
    QVERIFY(!page.HasTimer(TagFinderPage::kSearchTimer));
    const int linesAtStop = int(tool.LogFileLines().size());
    QTest::qWait(5 * TagFinderPage::kSearchPeriodMs);
    QCOMPARE(int(tool.LogFileLines().size()), linesAtStop);
    QCOMPARE(operatorAtBoxes.answered, QStringList({error, error}));
}

// Stop clicked while a tick waits for the reader ends that wait at once: the read counts as timed
// out, the tick sends nothing more, and the search stops before any further tick.
void TagFinderPageTest::stopDuringATickCutsItShort() {
    ToolFixture tool;
    BoardFaults slow;
    slow.latencyMs = 150;
    SimulatedBoard& board = tool.AddBoard(3, MixedField(), slow);
    MainWindow& window = CreateWindowOn(tool, QStringLiteral("COM3"));
    QVERIFY(ShowPage(window, 1));
    TagFinderPage& page = *FinderPage(window);
    board.ClearPayloads();
    const OperatorClick runStop(page.Control(IDC_RUN_STOP));

    runStop.Queue();
    QVERIFY(RunEventLoopUntil([] { return g_tagSearchRunning == 1; }, kTickWaitMs));
    tool.Mark();
    // The operator changes their mind while the first tick waits for its second reply.
    std::atomic<bool> clicked{false};
    std::thread operatorHand([&] {
        if (board.WaitForPayloads(2, kTickWaitMs))
            runStop.Queue();
        clicked = true;
    });
    QVERIFY(RunEventLoopUntil([&] { return clicked && g_tagSearchRunning == 0; }, kTickWaitMs));
    operatorHand.join();
    QCOMPARE(ControlText(page, IDC_RUN_STOP), QStringLiteral("Run"));
    RunEventLoopUntil([] { return false; }, 3 * TagFinderPage::kSearchPeriodMs);
    QCOMPARE(board.Payloads(), OneTickPayloads().mid(0, 2));
    const QStringList texts = tool.TextsSinceMark();
    QCOMPARE(SentPayloads(texts), OneTickPayloads().mid(0, 2));
    QCOMPARE(texts.last(), QStringLiteral("*** Read TIMEOUT ***"));
}

void TagFinderPageTest::searchLeavesIso15693PageReady() {
    ToolFixture tool;
    tool.AddBoard(3, MixedField());
    MainWindow& window = CreateWindowOn(tool, QStringLiteral("COM3"));
    Dialog& iso15693Page = *window.Tabs().Page(0);
    Click(iso15693Page.Control(IDC_INVENTORY));
    tool.boxes.clear();
    Click(iso15693Page.Control(IDC_EXECUTE));
    QCOMPARE(tool.BoxTexts(), QStringList{"Please, set Protocol"});

    QVERIFY(ShowPage(window, 1));
    TagFinderPage& page = *FinderPage(window);
    Click(page.Control(IDC_RUN_STOP));
    QTRY_COMPARE_WITH_TIMEOUT(ControlText(page, IDC_COUNT_14443B), QStringLiteral("2"),
                              kTickWaitMs);
    Click(page.Control(IDC_RUN_STOP));
    QCOMPARE(g_protocolNotSet, 0);
    QCOMPARE(g_iso15693CodingMode, 0);

    QVERIFY(ShowPage(window, 0));
    tool.boxes.clear();
    tool.Mark();
    Click(iso15693Page.Control(IDC_EXECUTE));
    QCOMPARE(tool.BoxTexts(), QStringList());
    const QStringList sent = SentPayloads(tool.TextsSinceMark());
    QCOMPARE(sent.size(), 1);
    QVERIFY2(sent.first().startsWith(QStringLiteral("14")), qPrintable(sent.first()));
}

void TagFinderPageTest::silentBoardShowsNothingFound() {
    ToolFixture tool;
    BoardFaults faults;
    faults.silent = true;
    tool.AddBoard(3, MixedField(), faults);
    MainWindow& window = CreateWindowOn(tool, QStringLiteral("COM3"));
    QVERIFY(ShowPage(window, 1));
    TagFinderPage& page = *FinderPage(window);
    tool.boxes.clear();
    const QString logBox = ControlText(window, IDC_LOG);
    tool.Mark();

    Click(page.Control(IDC_RUN_STOP));
    QTRY_COMPARE_WITH_TIMEOUT(ControlText(page, IDC_COUNT_14443B), QStringLiteral("0"),
                              kTickWaitMs);
    QCOMPARE(GroupTexts(page), QStringList({"0", "", "0", "", "0", ""}));
    // Two reads per protocol, each ending at the read time-out.
    const QStringList tick{
        FrameLine("0CFF"),
        "COM3",
        FrameLine("1000210102"),
        "COM3",
        kTimeout,
        FrameLine("14060100"),
        kTimeout,
        FrameLine("0AFF"),
        FrameLine("1000210109"),
        "COM3",
        kTimeout,
        FrameLine("A001"),
        kTimeout,
        FrameLine("0BFF"),
        FrameLine("100021010C"),
        "COM3",
        kTimeout,
        FrameLine("B004"),
        kTimeout,
    };
    QCOMPARE(tool.TextsSinceMark().mid(0, tick.size()), tick);
    QCOMPARE(ControlText(window, IDC_LOG), logBox);
    QCOMPARE(tool.BoxTexts(), QStringList());
}

QTEST_MAIN(TagFinderPageTest)
#include "tst_tag_finder_page.moc"
