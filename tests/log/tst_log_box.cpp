// The log box of the real main window.
#include "app/main_window.h"
#include "app/main_window_template.h"
#include "log/log_box_text.h"
#include "log/log_file.h"
#include "tests/support/tool_fixture.h"
#include "ui/text_limit.h"

#include <QScrollBar>
#include <QTest>

namespace {

MultiLineEdit* LogBox(MainWindow& window) {
    return qobject_cast<MultiLineEdit*>(window.Control(IDC_LOG));
}

QStringList BoxTexts(MainWindow& window) {
    QStringList texts;
    for (const QString& line : LogBox(window)->Text().split(QStringLiteral("\r\n"))) {
        if (!line.isEmpty())
            texts << (IsWellFormedLogLine(line) ? line.mid(13) : line);
    }
    return texts;
}

void LogNumbered(int from, int to) {
    for (int i = from; i <= to; ++i)
        Log(QStringLiteral("line %1").arg(i));
}

} // namespace

class LogBoxTest : public QObject {
    Q_OBJECT
private slots:
    void firstLineReplacesBoxAndSetsLimit();
    void boxKeepsNewestLinesFileKeepsAll();
    void newestLineScrolledIntoView();
    void pausedBoxShowsNothingNew();
    void clearLogLeavesSpaceUntilNextLine();
    void closeLineWritesAndShowsNothing();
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

void LogBoxTest::newestLineScrolledIntoView() {
    ToolFixture tool;
    MainWindow& window = tool.CreateMainWindow();
    LogNumbered(1, 60);
    MultiLineEdit* box = LogBox(window);
    QScrollBar* bar = box->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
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

void LogBoxTest::textWithLineBreaksWrittenAsItComes() {
    ToolFixture tool;
    MainWindow& window = tool.CreateMainWindow();
    Log(QStringLiteral("<-- first\r\nsecond"));
    const QStringList lines = tool.LogFileLines();
    QCOMPARE(lines.last(), QStringLiteral("second"));
    QVERIFY(lines.at(lines.size() - 2).endsWith(QStringLiteral("\t<-- first")));
    QCOMPARE(BoxTexts(window).last(), QStringLiteral("second"));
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
