#include "pty_client.h"
#include "simulated_board.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kIdentification = BoardScenario::kDefaultIdentification;
const QByteArray kUid = "78563412000007E0"; // E007000012345678 as it travels

// One tag of 256 blocks: reading them all gives a reply of 2052 characters.
BoardScenario LargeTag() {
    BoardScenario scenario;
    auto tag = BoardScenario::MakeTag(0xE007000012345678ULL, 4, 256);
    for (int i = 0; i < tag.memory.size(); ++i) {
        tag.memory[i] = char(i);
    }
    scenario.iso15693 = {tag};
    return scenario;
}

BoardFaults Quick() {
    BoardFaults faults;
    faults.pacing = false;
    return faults;
}

bool LinkExists(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace

class TestSimulatedBoard : public QObject {
    Q_OBJECT

private slots:
    void init();
    void answersOverTheLine();
    void refusesMalformedFrames();
    void replyPacedAtLineRate();
    void survivesCloseAndReopen();
    void clearsExclusiveModeOfKilledClient();
    void unplugMakesHandleStale();
    void replugKeepsTagMemory();
    void plugRules();
    void serialNumber();
    void silentBoard();
    void garbageReplies();
    void zeroByteAndOversizedReplies();
    void latencyAndGap();
    void unplugAfterFrames();

private:
    QString Link(int com = 3) const { return dir_->filePath(QStringLiteral("COM%1").arg(com)); }
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestSimulatedBoard::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void TestSimulatedBoard::answersOverTheLine() {
    SimulatedBoard board(LargeTag(), Quick());
    QString error;
    QVERIFY2(board.Plug(dir_->path(), 3, &error), qPrintable(error));
    QVERIFY(board.IsPlugged());
    // COM3 leads through the board's stable name to its pseudo-terminal.
    QVERIFY(board.StablePath().startsWith(dir_->filePath("by-id/talven-reader-sim-")));
    QCOMPARE(QFileInfo(Link()).symLinkTarget(), board.StablePath());
    QCOMPARE(QFileInfo(board.StablePath()).symLinkTarget(), board.SlavePath());
    struct stat slave {};
    QCOMPARE(::stat(QFile::encodeName(board.SlavePath()).constData(), &slave), 0);
    QCOMPARE(slave.st_uid, ::getuid());

    PtyClient client(Link());
    QVERIFY(client.IsOpen());
    QCOMPARE(client.Exchange("FF"), kIdentification);
    QCOMPARE(client.Exchange("0CFF"), QByteArray());
    const QByteArray inventory = client.Exchange("14060100");
    QCOMPARE(inventory.count("[]"), 15);
    QVERIFY(inventory.contains('[' + kUid + ",1A]"));
    QCOMPARE(client.Exchange("182220" + kUid + "05"), QByteArray("[0014151617]"));
    QCOMPARE(board.Payloads(),
             QStringList({"FF", "0CFF", "14060100", QString::fromLatin1("182220" + kUid + "05")}));
    board.ClearPayloads();
    QVERIFY(board.Payloads().isEmpty());
}

void TestSimulatedBoard::refusesMalformedFrames() {
    SimulatedBoard board({}, Quick());
    QVERIFY(board.Plug(dir_->path(), 3));
    PtyClient client(Link());
    QVERIFY(client.Write("01G8000304FF0000"));
    QCOMPARE(client.Read(100, 200).bytes, QByteArray());
    QTRY_COMPARE(board.MalformedFrames(), 1);

    // A frame cut short is dropped once it has waited too long; the next one is answered.
    QVERIFY(client.Write("0108000304FF"));
    QTRY_COMPARE_WITH_TIMEOUT(board.MalformedFrames(), 2, 1000);
    QCOMPARE(client.Exchange("FF"), kIdentification);
    QCOMPARE(board.Payloads(), QStringList{"FF"});
}

void TestSimulatedBoard::replyPacedAtLineRate() {
    SimulatedBoard board(LargeTag());
    QVERIFY(board.Plug(dir_->path(), 3));
    PtyClient client(Link());
    QVERIFY(client.Write(PtyClient::Frame("0CFF")));

    const QByteArray frame = PtyClient::Frame("182223" + kUid + "00FF");
    const qint64 sent = PtyClient::NowNs();
    QVERIFY(client.Write(frame));
    const PtyClient::Received reply = client.Read(100);
    QCOMPARE(reply.bytes.size(), 2052);
    QVERIFY(reply.bytes.startsWith("[00000102030405"));

    // 2092 characters on the line take 181.6 ms; loose bounds only.
    const qint64 lastByteMs = (reply.lastByteNs - sent) / 1'000'000;
    QVERIFY2(lastByteMs >= 170 && lastByteMs < 400, qPrintable(QString::number(lastByteMs)));
    QVERIFY((reply.firstByteNs - sent) / 1'000'000 < 40);
    QVERIFY2(reply.longestPauseNs / 1'000'000 < 40,
             qPrintable(QString::number(reply.longestPauseNs)));
}

void TestSimulatedBoard::survivesCloseAndReopen() {
    SimulatedBoard board({}, Quick());
    QVERIFY(board.Plug(dir_->path(), 3));
    for (int cycle = 0; cycle < 200; ++cycle) {
        {
            // As the tool does with a protocol's first set-up command.
            PtyClient client(Link());
            QVERIFY(client.IsOpen());
            QVERIFY(client.Write(PtyClient::Frame("0CFF")));
        }
        PtyClient client(Link());
        QVERIFY(client.Write(PtyClient::Frame("FF")));
        const QByteArray reply = client.ReadCount(kIdentification.size());
        if (reply != kIdentification) {
            QFAIL(qPrintable(QStringLiteral("cycle %1: %2").arg(cycle).arg(reply)));
        }
    }
    QVERIFY(board.WaitForPayloads(400, 1000));
    QCOMPARE(board.MalformedFrames(), 0);
    QVERIFY(board.IsPlugged());
}

void TestSimulatedBoard::clearsExclusiveModeOfKilledClient() {
    SimulatedBoard board({}, Quick());
    QVERIFY(board.Plug(dir_->path(), 3));
    PtyClient client(Link());
    QVERIFY(client.IsOpen());
    QCOMPARE(PtyClient::IsExclusive(Link()), std::optional<bool>(true));
    // A live client holds its lock: the board leaves its exclusive mode alone.
    QTest::qWait(450);
    QCOMPARE(PtyClient::IsExclusive(Link()), std::optional<bool>(true));

    client.Abandon();
    QTRY_COMPARE_WITH_TIMEOUT(PtyClient::IsExclusive(Link()), std::optional<bool>(false), 1000);
    PtyClient next(Link());
    QVERIFY(next.IsOpen());
    QCOMPARE(next.Exchange("FF"), kIdentification);
}

void TestSimulatedBoard::unplugMakesHandleStale() {
    SimulatedBoard board({}, Quick());
    QVERIFY(board.Plug(dir_->path(), 3));
    PtyClient client(Link());
    QCOMPARE(client.Exchange("FF"), kIdentification);
    const QString stable = board.StablePath();

    board.Unplug();
    QVERIFY(!board.IsPlugged());
    QVERIFY(board.SlavePath().isEmpty());
    QVERIFY(board.StablePath().isEmpty());
    QVERIFY(!LinkExists(Link()));
    QVERIFY(!LinkExists(stable));
    QVERIFY(!client.Write(PtyClient::Frame("FF")));
    QCOMPARE(errno, EIO);
    QCOMPARE(client.Read(50, 50).bytes, QByteArray());
    QVERIFY(!PtyClient(Link()).IsOpen());
}

void TestSimulatedBoard::replugKeepsTagMemory() {
    SimulatedBoard board(LargeTag(), Quick());
    QVERIFY(board.Plug(dir_->path(), 3));
    {
        PtyClient client(Link());
        client.Write(PtyClient::Frame("0CFF"));
        QCOMPARE(client.Exchange("182221" + kUid + "07CAFEF00D"), QByteArray("[00]"));
    }
    const QString stable = board.StablePath();
    board.Unplug();
    QString error;
    QVERIFY2(board.Plug(dir_->path(), 3, &error), qPrintable(error));
    QVERIFY(LinkExists(Link()));
    // Back under the same stable name, which leads to the new pseudo-terminal.
    QCOMPARE(board.StablePath(), stable);
    QCOMPARE(QFileInfo(stable).symLinkTarget(), board.SlavePath());
    PtyClient client(Link());
    // Powered up afresh: no protocol set up until told.
    QCOMPARE(client.Exchange("182220" + kUid + "07"), QByteArray("[]"));
    client.Write(PtyClient::Frame("0CFF"));
    QCOMPARE(client.Exchange("182220" + kUid + "07"), QByteArray("[00CAFEF00D]"));
    QCOMPARE(board.Iso15693Tags().at(0).Block(7), QByteArray::fromHex("CAFEF00D"));
}

void TestSimulatedBoard::plugRules() {
    // A stale link is replaced; anything else under the name is left alone.
    QVERIFY(QFile::link(QStringLiteral("/nonexistent/pts"), Link(5)));
    SimulatedBoard board;
    QVERIFY(board.Plug(dir_->path(), 5));
    QCOMPARE(QFileInfo(Link(5)).canonicalFilePath(), board.SlavePath());
    QString error;
    QVERIFY(!board.Plug(dir_->path(), 6, &error));
    QVERIFY(error.contains(QLatin1String("plugged")));

    QFile file(Link(6));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    SimulatedBoard second;
    QVERIFY(!second.Plug(dir_->path(), 6, &error));
    QVERIFY(error.contains(QLatin1String("not a link")));
    QVERIFY(!second.Plug(dir_->filePath(QStringLiteral("missing")), 6, &error));
    QVERIFY(error.contains(QLatin1String("missing")));
    QVERIFY(!second.IsPlugged());

    // Unplugging leaves a link that another board has taken since.
    QVERIFY(second.Plug(dir_->path(), 7));
    QVERIFY(second.StablePath() != board.StablePath());
    QVERIFY(QFile::remove(Link(5)));
    QVERIFY(QFile::link(second.StablePath(), Link(5)));
    board.Unplug();
    QCOMPARE(QFileInfo(Link(5)).canonicalFilePath(), second.SlavePath());
}

// One live board a serial in a port directory, kept across its unplugs; the next board with
// the serial takes the same stable name.
void TestSimulatedBoard::serialNumber() {
    auto first = std::make_unique<SimulatedBoard>(BoardScenario{}, Quick(), "bench-1");
    QVERIFY(first->Plug(dir_->path(), 3));
    const QString stable = dir_->filePath("by-id/talven-reader-sim-bench-1");
    QCOMPARE(first->StablePath(), stable);
    first->Unplug();
    SimulatedBoard second({}, Quick(), "bench-1");
    QString error;
    QVERIFY(!second.Plug(dir_->path(), 4, &error));
    QVERIFY2(error.contains(QStringLiteral("serial bench-1 is in use in %1").arg(dir_->path())),
             qPrintable(error));
    QVERIFY(!LinkExists(Link(4)));
    QVERIFY(first->Plug(dir_->path(), 3));

    first.reset();
    QVERIFY2(second.Plug(dir_->path(), 4, &error), qPrintable(error));
    QCOMPARE(second.StablePath(), stable);
    PtyClient client(Link(4));
    QVERIFY(client.Write(PtyClient::Frame("FF")));
    QCOMPARE(client.ReadCount(kIdentification.size()), kIdentification);

    SimulatedBoard unnamed({}, Quick(), "a/b");
    QVERIFY(!unnamed.Plug(dir_->path(), 5, &error));
    QVERIFY(error.contains(QLatin1String("not '/'")));
}

void TestSimulatedBoard::silentBoard() {
    BoardFaults faults = Quick();
    faults.silent = true;
    SimulatedBoard board({}, faults);
    QVERIFY(board.Plug(dir_->path(), 3));
    PtyClient client(Link());
    QCOMPARE(client.Exchange("FF", 150), QByteArray());
    QVERIFY(board.WaitForPayloads(1, 1000));
    board.SetFaults(Quick());
    QCOMPARE(client.Exchange("FF"), kIdentification);
}

void TestSimulatedBoard::garbageReplies() {
    BoardFaults faults = Quick();
    faults.garbage = true;
    SimulatedBoard board({}, faults);
    QVERIFY(board.Plug(dir_->path(), 3));
    PtyClient client(Link());
    QSet<QByteArray> replies;
    bool scanCharacters = false;
    for (int i = 0; i < 6; ++i) {
        const QByteArray reply = client.Exchange("FF");
        QVERIFY2(reply.size() >= 16 && reply.size() <= 400,
                 qPrintable(QString::number(reply.size())));
        QVERIFY(!reply.contains('\r') && !reply.contains('\n') && !reply.contains('\0'));
        scanCharacters = scanCharacters || (reply.contains('[') && reply.contains(']'));
        replies.insert(reply);
    }
    QCOMPARE(replies.size(), 6);
    QVERIFY(scanCharacters);
    // Commands the board never answers stay unanswered.
    QCOMPARE(client.Exchange("0CFF"), QByteArray());
}

void TestSimulatedBoard::zeroByteAndOversizedReplies() {
    BoardFaults faults = Quick();
    faults.zeroByte = true;
    SimulatedBoard board({}, faults);
    QVERIFY(board.Plug(dir_->path(), 3));
    PtyClient client(Link());
    QByteArray reply = client.Exchange("FF");
    QCOMPARE(reply.size(), kIdentification.size() + 1);
    QCOMPARE(reply.indexOf('\0'), kIdentification.size() / 2);
    QCOMPARE(reply.remove(kIdentification.size() / 2, 1), kIdentification);

    faults.zeroByte = false;
    faults.oversized = true;
    board.SetFaults(faults);
    reply = client.Exchange("FF");
    QCOMPARE(reply.size(), 3000);
    QVERIFY(reply.startsWith(kIdentification));
}

void TestSimulatedBoard::latencyAndGap() {
    BoardFaults faults = Quick();
    faults.latencyMs = 150;
    SimulatedBoard board({}, faults);
    QVERIFY(board.Plug(dir_->path(), 3));
    PtyClient client(Link());
    qint64 sent = PtyClient::NowNs();
    QVERIFY(client.Write(PtyClient::Frame("FF")));
    PtyClient::Received reply = client.Read(100);
    QCOMPARE(reply.bytes, kIdentification);
    QVERIFY((reply.firstByteNs - sent) / 1'000'000 >= 150);

    faults.latencyMs = 0;
    faults.gapMs = 150;
    board.SetFaults(faults);
    sent = PtyClient::NowNs();
    QVERIFY(client.Write(PtyClient::Frame("FF")));
    reply = client.Read(250);
    QCOMPARE(reply.bytes, kIdentification);
    QVERIFY2(reply.longestPauseNs / 1'000'000 >= 140,
             qPrintable(QString::number(reply.longestPauseNs)));
    QVERIFY((reply.firstByteNs - sent) / 1'000'000 < 100);
}

void TestSimulatedBoard::unplugAfterFrames() {
    SimulatedBoard board({}, Quick());
    QVERIFY(board.Plug(dir_->path(), 3));
    PtyClient client(Link());
    QCOMPARE(client.Exchange("FF"), kIdentification);
    // Frames count from the change of faults.
    BoardFaults faults = Quick();
    faults.unplugAfterFrames = 2;
    board.SetFaults(faults);
    QCOMPARE(client.Exchange("FF"), kIdentification);
    QVERIFY(board.IsPlugged());
    QCOMPARE(client.Exchange("FF"), kIdentification.left(kIdentification.size() / 2));
    QTRY_VERIFY(!board.IsPlugged());
    QVERIFY(!LinkExists(Link()));
    QVERIFY(!client.Write(PtyClient::Frame("FF")));
    QCOMPARE(errno, EIO);

    board.SetFaults(Quick());
    QVERIFY(board.Plug(dir_->path(), 3));
    PtyClient again(Link());
    QCOMPARE(again.Exchange("FF"), kIdentification);
}

QTEST_GUILESS_MAIN(TestSimulatedBoard)
#include "tst_simulated_board.moc"
