// A long tag search: 1,000 ticks with all three protocols against the simulated board. The
// resident memory after the last tick stays within 1 MB of that after tick 10; in the
// sanitizer build LeakSanitizer checks the same run for leaks when the program ends.
#include "app/main_window.h"
#include "finder/tag_finder_page.h"
#include "finder/tag_finder_page_template.h"
#include "tests/support/tool_fixture.h"

#include <QTest>
#include <unistd.h>

namespace {

// Short time-outs and an unpaced board: the ticks are the same, only quicker.
constexpr PortTimeouts kSoakTimeouts{2, 0, 200, 20, 100};

long ResidentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * sysconf(_SC_PAGESIZE) : -1;
}

constexpr bool kSanitized =
#if defined(__SANITIZE_ADDRESS__)
    true;
#else
    false;
#endif

} // namespace

class SoakTest : public QObject {
    Q_OBJECT
private slots:
    void thousandTicks();
};

void SoakTest::thousandTicks() {
    ToolFixture tool(kSoakTimeouts);
    BoardFaults unpaced;
    unpaced.pacing = false;
    SimulatedBoard& board = tool.AddBoard(
        3, *BoardScenario::FromFile(QStringLiteral(TALVEN_SCENARIOS "/demo.json"), nullptr),
        unpaced);
    MainWindow& window = tool.CreateMainWindow();
    auto* page = static_cast<TagFinderPage*>(window.Tabs().Page(1));
    page->OnRunStop();
    page->KillTimer(TagFinderPage::kSearchTimer); // the ticks come from the loop below

    long afterTenth = 0;
    for (int tick = 1; tick <= 1000; ++tick) {
        page->OnTimer(TagFinderPage::kSearchTimer);
        QCoreApplication::processEvents();
        // The board's record of frames lives in this process too; it is not the tool's memory.
        board.ClearPayloads();
        if (tick == 10)
            afterTenth = ResidentBytes();
    }
    const long afterLast = ResidentBytes();
    QCOMPARE(page->GetDlgItem(IDC_COUNT_15693).GetWindowText(), QStringLiteral("3"));
    QCOMPARE(page->GetDlgItem(IDC_COUNT_14443A).GetWindowText(), QStringLiteral("2"));
    QCOMPARE(page->GetDlgItem(IDC_COUNT_14443B).GetWindowText(), QStringLiteral("1"));
    QVERIFY(tool.boxes.isEmpty());
    page->OnRunStop();
    qInfo("resident memory: %ld bytes after tick 10, %ld after tick 1000", afterTenth, afterLast);
    // Under the sanitizer, freed memory waits in its quarantine, so only LeakSanitizer, at the
    // end of the program, speaks for this run there.
    if (!kSanitized) {
        QVERIFY(afterTenth > 0);
        QVERIFY2(afterLast - afterTenth < 1024 * 1024,
                 qPrintable(QStringLiteral("grew by %1 bytes").arg(afterLast - afterTenth)));
    }
}

QTEST_MAIN(SoakTest)
#include "tst_soak.moc"
