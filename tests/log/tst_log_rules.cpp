// The file and box-text rules of the traffic log, without a window.
#include "log/log_box_text.h"
#include "log/log_file.h"
#include "log/log_line_format.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

namespace {

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString Lines(int count) {
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("12:00:00.000\tline %1\r\n").arg(i);
    return text;
}

// Runs each test in a fresh working directory with the log as at program start.
class LogState {
public:
    LogState() {
        m_previous = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        g_logFile.reset();
        g_logFileOpen = 0;
        g_logText.clear();
        g_firstBoxLine = 1;
    }
    ~LogState() {
        g_logFile.reset();
        g_logFileOpen = 0;
        QDir::setCurrent(m_previous);
    }
    QString FilePath() const { return m_dir.filePath(QStringLiteral("Talven.log")); }
    QString Dir() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

} // namespace

class LogRulesTest : public QObject {
    Q_OBJECT
private slots:
    void timeStamps_data();
    void timeStamps();
    void fileLineOfAFrame();
    void cut_data();
    void cut();
    void firstBoxLineReplacesText();
    void fileEmptiedAtFirstLineAndFlushedPerLine();
    void closeLineClosesAndWritesNothing();
    void replyBytesKeptInFile();
    void unwritableFileToldAndRetried();
    void failedWriteRetriedAtTheNextLine();
};

void LogRulesTest::timeStamps_data() {
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("stamp");
    QTest::newRow("afternoon") << QTime(14, 3, 7, 45) << "14:03:07.045";
    QTest::newRow("midnight") << QTime(0, 0, 0, 0) << "00:00:00.000";
    QTest::newRow("last millisecond") << QTime(23, 59, 59, 999) << "23:59:59.999";
}

void LogRulesTest::timeStamps() {
    QFETCH(QTime, time);
    QFETCH(QString, stamp);
    QCOMPARE(FormatTimeStamp(time), stamp);
}

void LogRulesTest::fileLineOfAFrame() {
    QCOMPARE(
        FormatFileLine(FormatTimeStamp(QTime(9, 5, 3, 7)), QStringLiteral("--> 0108000304FF0000")),
        QByteArray("09:05:03.007\t--> 0108000304FF0000\r\n"));
    QCOMPARE(FormatBoxLine(QStringLiteral("09:05:03.007"), QStringLiteral("COM3")),
             QStringLiteral("09:05:03.007\tCOM3\r\n"));
}

void LogRulesTest::cut_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("left");
    QTest::newRow("101 lines keep 88, with the line feed in front")
        << Lines(101) << QStringLiteral("\n") + Lines(101).section(QStringLiteral("\r\n"), 13);
    QTest::newRow("exactly 13 carriage returns") << Lines(13) << QStringLiteral("\n");
    QTest::newRow("12 carriage returns: nothing to cut") << Lines(12) << Lines(12);
    QTest::newRow("typed line breaks without carriage returns")
        << QStringLiteral("a\nb\nc") << QStringLiteral("a\nb\nc");
    QTest::newRow("empty") << QString() << QString();
}

void LogRulesTest::cut() {
    QFETCH(QString, text);
    QFETCH(QString, left);
    CutOldestBoxLines(text);
    QCOMPARE(text, left);
}

void LogRulesTest::firstBoxLineReplacesText() {
    LogState state;
    g_logText = QStringLiteral("left over");
    QVERIFY(AddBoxLine(1, QStringLiteral("a\r\n")));
    QCOMPARE(g_logText, QStringLiteral("a\r\n"));
    QCOMPARE(g_firstBoxLine, 0);
    QVERIFY(!AddBoxLine(2, QStringLiteral("b\r\n")));
    QCOMPARE(g_logText, QStringLiteral("a\r\nb\r\n"));
    // A box of 101 lines loses its 13 oldest before the new line goes on.
    g_logText = Lines(100);
    QVERIFY(!AddBoxLine(101, QStringLiteral("new\r\n")));
    QCOMPARE(g_logText.count(QLatin1Char('\r')), 88);
    QVERIFY(g_logText.startsWith(QStringLiteral("\n12:00:00.000\tline 13\r\n")));
    QVERIFY(g_logText.endsWith(QStringLiteral("line 99\r\nnew\r\n")));
}

void LogRulesTest::fileEmptiedAtFirstLineAndFlushedPerLine() {
    LogState state;
    QFile old(state.FilePath());
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an earlier run\r\n");
    old.close();
    QString stamp;
    QVERIFY(WriteLogFileLine(QStringLiteral("first"), QTime(1, 2, 3, 4), &stamp));
    QCOMPARE(stamp, QStringLiteral("01:02:03.004"));
    // Flushed: readable at once, without a close.
    QCOMPARE(ReadFile(state.FilePath()), QByteArray("01:02:03.004\tfirst\r\n"));
    QVERIFY(WriteLogFileLine(QStringLiteral("second"), QTime(1, 2, 3, 5), &stamp));
    QCOMPARE(ReadFile(state.FilePath()),
             QByteArray("01:02:03.004\tfirst\r\n01:02:03.005\tsecond\r\n"));
    QCOMPARE(g_logFileOpen, 1);
}

void LogRulesTest::closeLineClosesAndWritesNothing() {
    LogState state;
    QVERIFY(WriteLogFileLine(QStringLiteral("kept"), QTime(1, 0, 0), nullptr));
    QVERIFY(!WriteLogFileLine(QStringLiteral("-99"), QTime(1, 0, 1), nullptr));
    QCOMPARE(g_logFileOpen, 0);
    QCOMPARE(ReadFile(state.FilePath()), QByteArray("01:00:00.000\tkept\r\n"));
    // A later line of the same run opens the file again at its end: what the run wrote stays.
    QVERIFY(WriteLogFileLine(QStringLiteral("again"), QTime(1, 0, 2), nullptr));
    QCOMPARE(ReadFile(state.FilePath()),
             QByteArray("01:00:00.000\tkept\r\n01:00:02.000\tagain\r\n"));
}

void LogRulesTest::replyBytesKeptInFile() {
    LogState state;
    QString reply;
    for (int byte = 1; byte < 256; ++byte)
        if (byte != '\r' && byte != '\n')
            reply += QChar(byte);
    QVERIFY(WriteLogFileLine(QStringLiteral("<-- ") + reply, QTime(2, 0, 0), nullptr));
    QVERIFY(WriteLogFileLine(QStringLiteral("wide \u20AC"), QTime(2, 0, 0), nullptr));
    const QByteArray file = ReadFile(state.FilePath());
    QCOMPARE(file,
             QByteArray("02:00:00.000\t<-- ") + reply.toLatin1() + "\r\n02:00:00.000\twide ?\r\n");
}

void LogRulesTest::unwritableFileToldAndRetried() {
    LogState state;
    // A directory in the file's place: no user, root included, can open it for writing.
    QVERIFY(QDir(state.Dir()).mkdir(QStringLiteral("Talven.log")));
    QString stamp;
    QVERIFY(WriteLogFileLine(QStringLiteral("lost"), QTime(3, 0, 0), &stamp));
    // The system's own reason: POSIX tells a directory, Windows only that access is denied.
#ifdef Q_OS_WIN
    const QString reason = QStringLiteral("Permission denied");
#else
    const QString reason = QStringLiteral("Is a directory");
#endif
    QCOMPARE(LogFileProblem(), state.FilePath() + QStringLiteral(": ") + reason);
    QVERIFY(WriteLogFileLine(QStringLiteral("lost too"), QTime(3, 0, 1), &stamp));
    QCOMPARE(stamp, QStringLiteral("03:00:01.000"));
    QCOMPARE(g_logFileOpen, 0);
    QVERIFY(QFileInfo(state.FilePath()).isDir());

    // Tried again at every line: once the way is clear, the file starts with the next line.
    QVERIFY(QDir(state.Dir()).rmdir(QStringLiteral("Talven.log")));
    QVERIFY(WriteLogFileLine(QStringLiteral("kept"), QTime(3, 0, 2), &stamp));
    QCOMPARE(LogFileProblem(), QString());
    QCOMPARE(g_logFileOpen, 1);
    QCOMPARE(ReadFile(state.FilePath()), QByteArray("03:00:02.000\tkept\r\n"));
}

// A write that fails (a full disk) loses that line from the file and closes it; the next line
// reopens the file and adds to what the run wrote.
void LogRulesTest::failedWriteRetriedAtTheNextLine() {
    LogState state;
    QVERIFY(WriteLogFileLine(QStringLiteral("first"), QTime(4, 0, 0), nullptr));
    g_logFile->close();
    g_logFile->open("/dev/full", std::ios::out | std::ios::binary);
    QVERIFY(WriteLogFileLine(QStringLiteral("lost"), QTime(4, 0, 1), nullptr));
    QCOMPARE(LogFileProblem(), state.FilePath() + QStringLiteral(": No space left on device"));
    QCOMPARE(g_logFileOpen, 0);
    QVERIFY(WriteLogFileLine(QStringLiteral("after"), QTime(4, 0, 2), nullptr));
    QCOMPARE(LogFileProblem(), QString());
    QCOMPARE(ReadFile(state.FilePath()),
             QByteArray("04:00:00.000\tfirst\r\n04:00:02.000\tafter\r\n"));
}

QTEST_APPLESS_MAIN(LogRulesTest)
#include "tst_log_rules.moc"
