#include "tool_fixture.h"

#include "app/main_window.h"
#include "finder/finder_search_state.h"
#include "finder/tag_finder_page_state.h"
#include "iso15693/iso15693_state.h"
#include "link/link_state.h"
#include "link/serial_port.h"
#include "log/log_state.h"
#include "ui/message_box.h"
#include "ui/ui_state.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

void ResetToolState() {
    // From the top of the library graph down: a page's state before the link it used.
    ResetTagFinderPageState();
    ResetFinderSearchState();
    ResetIso15693State();
    ResetLinkState();
    ResetLogState();
    ResetUiState();
}

bool IsWellFormedLogLine(const QString& line) {
    static const QRegularExpression stamp(QStringLiteral(R"(^\d\d:\d\d:\d\d\.\d\d\d\t)"));
    return stamp.match(line).hasMatch();
}

ToolFixture::ToolFixture(const PortTimeouts& commandTimeouts) {
    QVERIFY2(m_workDir.isValid() && m_portDir.isValid(), "temporary directories");
    m_previousDir = QDir::currentPath();
    QDir::setCurrent(m_workDir.path());
    m_previousPortDir = qgetenv("TALVEN_PORT_DIR");
    qputenv("TALVEN_PORT_DIR", m_portDir.path().toLocal8Bit());
    ResetToolState();
    g_commandTimeouts = commandTimeouts;
    g_probeTimeouts = kTestProbeTimeouts;
    SetMessageBoxResponder([this](QWidget* owner, const QString& text, const QString& caption) {
        const ShownBox box{text, caption, owner};
        boxes.append(box);
        if (onBox)
            onBox(box);
    });
}

ToolFixture::~ToolFixture() {
    SetMessageBoxResponder({});
    // What the last handler left to the event loop (the busy cursor coming down) happens now.
    QCoreApplication::sendPostedEvents();
    m_window.reset();
    m_boards.clear();
    ResetToolState();
    qputenv("TALVEN_PORT_DIR", m_previousPortDir);
    QDir::setCurrent(m_previousDir);
}

SimulatedBoard& ToolFixture::AddBoard(int number, BoardScenario scenario, BoardFaults faults) {
    faults.pacing = false;
    auto board = std::make_unique<SimulatedBoard>(std::move(scenario), faults);
    QString error;
    if (!board->Plug(m_portDir.path(), number, &error))
        qFatal("cannot plug a simulated board: %s", qPrintable(error));
    SimulatedBoard& added = *board;
    m_boards[number] = std::move(board);
    return added;
}

SimulatedBoard& ToolFixture::Board(int number) {
    return *m_boards.at(number);
}

QString ToolFixture::PortDir() const {
    return m_portDir.path();
}

QString ToolFixture::WorkDir() const {
    return m_workDir.path();
}

void ToolFixture::LinkPort(int number, const QString& target) {
    const QString link = QDir(m_portDir.path()).filePath(QStringLiteral("COM%1").arg(number));
    QFile::remove(link);
    QFile::link(target, link);
}

MainWindow& ToolFixture::CreateMainWindow() {
    m_window = std::make_unique<MainWindow>();
    m_window->Create(nullptr);
    m_window->show();
    return *m_window;
}

MainWindow& ToolFixture::Window() {
    return *m_window;
}

QByteArray ToolFixture::LogFileBytes() const {
    QFile file(QDir(m_workDir.path()).filePath(QStringLiteral("Talven.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList ToolFixture::LogFileLines() const {
    QStringList lines = QString::fromLatin1(LogFileBytes()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList ToolFixture::LogFileTexts() const {
    QStringList texts;
    for (const QString& line : LogFileLines())
        texts << (IsWellFormedLogLine(line) ? line.mid(13) : line);
    return texts;
}

void ToolFixture::Mark() {
    m_mark = int(LogFileLines().size());
}

QStringList ToolFixture::TextsSinceMark() const {
    return LogFileTexts().mid(m_mark);
}

QStringList ToolFixture::BoxTexts() const {
    QStringList texts;
    for (const ShownBox& box : boxes)
        texts << box.text;
    return texts;
}
