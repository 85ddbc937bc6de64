// A session recorded in the window against the simulated board, replayed by a board that
// answers from the recorded Talven.log alone: the window driven through the same steps writes
// the same log, lines and order, but for the times.
#include "app/main_window.h"
#include "app/main_window_template.h"
#include "iso15693/iso15693_page_template.h"
#include "page_driver.h"
#include "sim/session_replay.h"
#include "tests/support/tool_fixture.h"

#include <QFile>
#include <QTest>

namespace {

// Discovery, Set Protocol and an inventory, a read, a write and the block read back, a switch.
void Steps(ToolFixture& tool, SimulatedBoard& board) {
    PageDriver page(OpenOverBoard(tool, board));
    QVERIFY(page.SetUpAndInventory());
    page.ChooseCommand(IDC_READ_SINGLE_BLOCK);
    page.SetChecked(IDC_ADDRESSED_FLAG, true);
    QVERIFY(page.Pick(IDC_UID, 0));
    page.Type(IDC_FIRST_BLOCK, QStringLiteral("01"));
    page.Execute();
    page.ChooseCommand(IDC_WRITE_SINGLE_BLOCK);
    page.Type(IDC_FIRST_BLOCK, QStringLiteral("01"));
    page.Type(IDC_DATA, QStringLiteral("11223344"));
    page.Execute();
    page.ChooseCommand(IDC_READ_SINGLE_BLOCK);
    page.Execute();
    ClickSwitch(tool.Window(), IDC_AGC_ON);
}

} // namespace

class Iso15693ReplayTest : public QObject {
    Q_OBJECT
private slots:
    void windowSessionReplayed();
};

void Iso15693ReplayTest::windowSessionReplayed() {
    QByteArray recorded;
    {
        ToolFixture tool;
        SimulatedBoard& board = tool.AddBoard(3, OneTag(), kBurstReplies);
        Steps(tool, board);
        if (QTest::currentTestFailed())
            return;
        recorded = tool.LogFileBytes();
    }
    QVERIFY(recorded.contains("<-- [0044332211]")); // the block written, read back

    ToolFixture tool;
    const QString path = QDir(tool.WorkDir()).filePath(QStringLiteral("recorded.log"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(recorded);
    file.close();
    QString error;
    std::optional<sim::RecordedSession> session = sim::ReadRecordedSession(path, &error);
    QVERIFY2(session, qPrintable(error));
    QCOMPARE(session->comNumber, 3);
    // A board with an empty field: every answer comes from the recording.
    SimulatedBoard& board = tool.AddBoard(3, {}, kBurstReplies);
    board.SetReplay(std::make_shared<sim::SessionReplay>(std::move(*session)));
    Steps(tool, board);
    QFile::remove(path);

    QStringList expected;
    for (const QByteArray& line : recorded.split('\n')) {
        if (!line.isEmpty())
            expected.append(QString::fromLatin1(line.mid(13)).trimmed());
    }
    QCOMPARE(tool.LogFileTexts(), expected);
}

QTEST_MAIN(Iso15693ReplayTest)
#include "tst_iso15693_replay.moc"
