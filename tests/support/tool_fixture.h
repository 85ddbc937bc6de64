#pragma once

#include "link/port_timeouts.h"
#include "sim/simulated_board.h"

#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>

class MainWindow;
class QWidget;

// One message box as the tool showed it.
struct ShownBox {
    QString text;
    QString caption;
    QWidget* owner = nullptr;
};

// The time-outs the tests run the link with: a reply ends 40 ms after its last byte, and a
// silent board costs 400 ms instead of 41 s. Probes allow 20 ms between bytes instead of 3. The
// boards write each reply at once (AddBoard), so however busy the machine, no reply splits in
// two at these intervals.
inline constexpr PortTimeouts kTestCommandTimeouts{40, 0, 400, 20, 100};
inline constexpr PortTimeouts kTestProbeTimeouts{20, 1, 5, 0, 0};

// The ground every end-to-end test stands on: a fresh working directory (for Talven.log),
// a port directory for simulated boards (TALVEN_PORT_DIR), the tool's state as at start,
// message boxes answered and recorded, and the main window on the offscreen platform.
class ToolFixture {
public:
    explicit ToolFixture(const PortTimeouts& commandTimeouts = kTestCommandTimeouts);
    ~ToolFixture();
    ToolFixture(const ToolFixture&) = delete;
    ToolFixture& operator=(const ToolFixture&) = delete;

    // Plugs a simulated board in as COM<number>. Its replies are written at once, not paced at
    // the line rate: a board thread held up by a busy machine would otherwise leave a pause
    // inside a reply longer than the interval time-out. The line's timing is the subject of the
    // board's and the serial line's own suites.
    SimulatedBoard& AddBoard(int number, BoardScenario scenario = {}, BoardFaults faults = {});
    SimulatedBoard& Board(int number);
    QString PortDir() const;
    QString WorkDir() const;
    // Puts a link COM<number> to any path into the port directory.
    void LinkPort(int number, const QString& target);

    // Creates the main window as the program does (its start sequence runs discovery).
    MainWindow& CreateMainWindow();
    MainWindow& Window();

    // The lines of Talven.log, line ends removed, and their texts after the time stamp.
    QStringList LogFileLines() const;
    QStringList LogFileTexts() const;
    QByteArray LogFileBytes() const;
    // Texts logged after the last Mark().
    void Mark();
    QStringList TextsSinceMark() const;

    // The boxes shown so far; a handler, when set, runs inside each box as it is shown.
    QList<ShownBox> boxes;
    std::function<void(const ShownBox&)> onBox;
    QStringList BoxTexts() const;

private:
    QTemporaryDir m_workDir;
    QTemporaryDir m_portDir;
    QString m_previousDir;
    QByteArray m_previousPortDir;
    std::map<int, std::unique_ptr<SimulatedBoard>> m_boards;
    std::unique_ptr<MainWindow> m_window;
    int m_mark = 0;
};

// The tool's state as it is when the program starts.
void ResetToolState();

// A text's log file line is well formed: time stamp, tab, text.
bool IsWellFormedLogLine(const QString& line);
