// The log box of the real main window.
#include "app/main_window.h"
#include "app/main_window_template.h"
#include "log/log_box_text.h"
#include "log/log_file.h"
#include "tests/support/tool_fixture.h"
#include "ui/text_limit.h"

#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

namespace {

MultiLineEdit* LogBox(MainWindow& window) {
    return qobject_cast<MultiLineEdit*>(window.Control(IDC_LOG));
}

// The texts of the box's lines after their time stamps. A lone CR or LF (such as the line feed
// a cut leaves in front) is no line end and is not drawn.
QStringList BoxTexts(MainWindow& window) {
    QStringList texts;
    for (QString line : LogBox(window)->Text().split(QStringLiteral("\r\n"))) {
        line.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        if (!line.isEmpty())
            texts << (IsWellFormedLogLine(line) ? line.mid(13) : line);
    }
    return texts;
}

void LogNumbered(int from, int to) {
    for (int i = from; i <= to; ++i)
        Log(QStringLiteral("line %1").arg(i));
}

// The last entry of the box lies wholly inside its view.
bool NewestLineInView(MultiLineEdit* box) {
    QTextBlock newest = box->document()->lastBlock();
    while (newest.isValid() && newest.text().isEmpty())
        newest = newest.previous();
    const QRect line = box->cursorRect(QTextCursor(newest));
    return newest.isValid() && line.top() >= 0 && line.bottom() < box->viewport()->height();
}

} // namespace

class LogBoxTest : public QObject {
    Q_OBJECT
private slots:
    void firstLineReplacesBoxAndSetsLimit();
    void boxKeepsNewestLinesFileKeepsAll();
    void boxCountsLineEndsOverSeveralCuts();
    void newestLineScrolledIntoView();
    void newestLineInViewOnceShown_data();
    void newestLineInViewOnceShown();
    void pausedBoxShowsNothingNew();
    void clearLogLeavesSpaceUntilNextLine();
    void closeLineWritesAndShowsNothing();
    void textWithLineBreaksWrittenAsItComes_data();
    void textWithLineBreaksWrittenAsItComes();
    void reportErrorShowsBoxThenLogs();
};

void LogBoxTest::firstLineReplacesBoxAndSetsLimit() {
    ToolFixture tool;
    tool.AddBoard(3);
    MainWindow& window = tool.CreateMainWindow();
    // Discovery logged the first lines; the box holds only lines of this run.
    QCOMPARE(BoxTexts(window).first(), QStringLiteral("COM9"));
    QCOMPARE(LogBox(window)->TypingLimit(), 10000);
    QCOMPARE(BoxTexts(window), tool.LogFileTexts());
    // Text the operator types into the box vanishes at the next line.
    LogBox(window)->setFocus();
    QTest::keyClicks(LogBox(window), QStringLiteral("typed"));
    QVERIFY(LogBox(window)->Text().contains(QStringLiteral("typed")));
    Log(QStringLiteral("next"));
    QVERIFY(!LogBox(window)->Text().contains(QStringLiteral("typed")));
}

void LogBoxTest::boxKeepsNewestLinesFileKeepsAll() {
    ToolFixture tool;
    MainWindow& window = tool.CreateMainWindow();
    window.OnClearLog();
    g_firstBoxLine = 1;
    LogNumbered(1, 100);
    QCOMPARE(LogBox(window)->LineCount(), 101);
    Log(QStringLiteral("line 101"));
    // The 13 oldest went before the new line: 88 lines, "line 14" first.
    const QStringList shown = BoxTexts(window);
    QCOMPARE(shown.size(), 88);
    QCOMPARE(shown.first(), QStringLiteral("line 14"));
    QCOMPARE(shown.last(), QStringLiteral("line 101"));
    QVERIFY(tool.LogFileTexts().contains(QStringLiteral("line 1")));
    QCOMPARE(tool.LogFileTexts().last(), QStringLiteral("line 101"));
}

void LogBoxTest::boxCountsLineEndsOverSeveralCuts() {
    ToolFixture tool;
    tool.AddBoard(3);
    MainWindow& window = tool.CreateMainWindow();
    MultiLineEdit* box = LogBox(window);
    const int startLines = int(BoxTexts(window).size());
    QCOMPARE(startLines, 10); // COM9 to COM3, the identification, its reply, found
    QList<int> cutTo;
    int shown = startLines;
    for (int i = 1; i <= 400; ++i) {
        const QString text = QStringLiteral("line %1").arg(i);
        Log(text);
        // The box holds the log's text as it is, the line feed left by a cut included.
        QCOMPARE(box->Text(), g_logText);
        const int entries = int(g_logText.count(QStringLiteral("\r\n")));
        QCOMPARE(box->LineCount(), entries + 1);
        if (entries < shown)
            cutTo << entries;
        shown = entries;
        QVERIFY2(entries <= 100, qPrintable(QString::number(entries)));
        // The first line the box draws is the oldest entry, not an empty one.
        const QTextBlock first = box->document()->firstBlock();
        QVERIFY2(first.text().endsWith(BoxTexts(window).first()), qPrintable(first.text()));
        QCOMPARE(BoxTexts(window).last(), text);
    }
    // Cut when the box counts 101 lines (100 entries), down to 88 entries, again and again.
    QCOMPARE(cutTo, QList<int>(cutTo.size(), 88));
    QVERIFY(cutTo.size() >= 20);
    QCOMPARE(shown, 88 + (400 + startLines - 100 - 1) % 13);
    QVERIFY(NewestLineInView(box));
}

void LogBoxTest::newestLineScrolledIntoView() {
    ToolFixture tool;
    MainWindow& window = tool.CreateMainWindow();
    LogNumbered(1, 60);
    MultiLineEdit* box = LogBox(window);
    QScrollBar* bar = box->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    // Copying the members into the controls leaves the box where it stands.
    window.ShowProtocolDefaults();
    QCOMPARE(bar->value(), bar->maximum());
}

void LogBoxTest::newestLineInViewOnceShown_data() {
    QTest::addColumn<bool>("found");
    QTest::newRow("reader found") << true;
    QTest::newRow("no reader") << false;
}

void LogBoxTest::newestLineInViewOnceShown() {
    QFETCH(bool, found);
    ToolFixture tool;
    if (found)
        tool.AddBoard(1); // late in the probe order, so the start fills more than the view
    MainWindow& window = tool.CreateMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(tool.BoxTexts(),
             found ? QStringList() : QStringList{"Port not found! Please select port manually."});
    MultiLineEdit* box = LogBox(window);
    QVERIFY(box->verticalScrollBar()->maximum() > 0);
    QTRY_VERIFY(NewestLineInView(box));
    QCOMPARE(BoxTexts(window).last(),
             found ? QStringLiteral("**** COM Port found! ****") : QStringLiteral("COM0"));
}

void LogBoxTest::pausedBoxShowsNothingNew() {
    ToolFixture tool;
    MainWindow& window = tool.CreateMainWindow();
    Log(QStringLiteral("before"));
    window.PauseLogBox();
    Log(QStringLiteral("while paused"));
    QVERIFY(!BoxTexts(window).contains(QStringLiteral("while paused")));
    window.ResumeLogBox();
    Log(QStringLiteral("after"));
    const QStringList shown = BoxTexts(window);
    QCOMPARE(shown.mid(shown.size() - 2), QStringList({"before", "after"}));
    QVERIFY(tool.LogFileTexts().contains(QStringLiteral("while paused")));
}

void LogBoxTest::clearLogLeavesSpaceUntilNextLine() {
    ToolFixture tool;
    MainWindow& window = tool.CreateMainWindow();
    const int fileLines = int(tool.LogFileLines().size());
    QTest::mouseClick(window.Control(IDC_CLEAR_LOG), Qt::LeftButton);
    QCOMPARE(LogBox(window)->Text(), QStringLiteral(" "));
    QCOMPARE(g_logText, QString());
    QCOMPARE(int(tool.LogFileLines().size()), fileLines);
    Log(QStringLiteral("fresh"));
    QCOMPARE(BoxTexts(window), QStringList{"fresh"});
    QCOMPARE(g_firstBoxLine, 0);
}

void LogBoxTest::closeLineWritesAndShowsNothing() {
    ToolFixture tool;
    MainWindow& window = tool.CreateMainWindow();
    const QString box = LogBox(window)->Text();
    const QByteArray file = tool.LogFileBytes();
    window.LogLine(QStringLiteral("-99"));
    QCOMPARE(g_logFileOpen, 0);
    QCOMPARE(LogBox(window)->Text(), box);
    QCOMPARE(tool.LogFileBytes(), file);
}

void LogBoxTest::textWithLineBreaksWrittenAsItComes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("boxLines");
    QTest::newRow("CR LF") << QStringLiteral("<-- first\r\nsecond") << 2;
    QTest::newRow("lone LF") << QStringLiteral("<-- first\nsecond") << 1;
    QTest::newRow("lone CR") << QStringLiteral("<-- first\rsecond") << 1;
}

void LogBoxTest::textWithLineBreaksWrittenAsItComes() {
    QFETCH(QString, text);
    QFETCH(int, boxLines);
    ToolFixture tool;
    MainWindow& window = tool.CreateMainWindow();
    MultiLineEdit* box = LogBox(window);
    const int before = box->LineCount();
    Log(text);
    QVERIFY(tool.LogFileBytes().endsWith(QByteArray("\t") + text.toLatin1() + "\r\n"));
    QVERIFY(box->Text().endsWith(QStringLiteral("\t") + text + QStringLiteral("\r\n")));
    // Only CR LF ends a line of the box.
    QCOMPARE(box->LineCount(), before + boxLines);
    QCOMPARE(box->document()->blockCount(), before + boxLines);
    if (boxLines == 2) {
        const QStringList lines = tool.LogFileLines();
        QCOMPARE(lines.last(), QStringLiteral("second"));
        QVERIFY(lines.at(lines.size() - 2).endsWith(QStringLiteral("\t<-- first")));
        QCOMPARE(BoxTexts(window).last(), QStringLiteral("second"));
    } else {
        QCOMPARE(BoxTexts(window).last(), QStringLiteral("<-- firstsecond"));
    }
}

void LogBoxTest::reportErrorShowsBoxThenLogs() {
    ToolFixture tool;
    MainWindow& window = tool.CreateMainWindow();
    tool.boxes.clear();
    int linesWhileShown = -1;
    tool.onBox = [&](const ShownBox&) { linesWhileShown = int(tool.LogFileLines().size()); };
    const int before = int(tool.LogFileLines().size());
    ReportError(QStringLiteral("Something failed"));
    QCOMPARE(linesWhileShown, before); // logged only once the box was closed
    QCOMPARE(tool.boxes.size(), 1);
    QCOMPARE(tool.boxes.first().caption, QStringLiteral("Talven"));
    QCOMPARE(tool.boxes.first().owner, &window);
    QCOMPARE(tool.LogFileTexts().last(), QStringLiteral("Something failed"));
    QCOMPARE(BoxTexts(window).last(), QStringLiteral("Something failed"));
}

QTEST_MAIN(LogBoxTest)
#include "tst_log_box.moc"
