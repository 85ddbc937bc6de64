#pragma once

#include "sim/simulated_board.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <memory>

// Runs the real talven-cli in a port directory of its own (TALVEN_PORT_DIR) and a working
// directory of its own, against simulated boards plugged in there.
class CliRunner {
public:
    struct Result {
        bool finished = false;
        int status = -1;
        QString out;
        QString err;
    };

    CliRunner();
    ~CliRunner();
    CliRunner(const CliRunner&) = delete;
    CliRunner& operator=(const CliRunner&) = delete;

    // Plugs a board in as COM<number>; its replies are written at once, not paced.
    SimulatedBoard& AddBoard(int number, BoardScenario scenario, BoardFaults faults = {});
    SimulatedBoard& Board(int number) { return *m_boards.at(number); }
    QString PortDir() const { return m_portDir.path(); }
    QString WorkDir() const { return m_workDir.path(); }
    // A path in the working directory.
    QString File(const QString& name) const { return m_workDir.filePath(name); }

    // Runs the program through a wrapper from now on: the wrapper's words, then the program and
    // its arguments (a shell that redirects stdout, a change of user). Empty: directly.
    void SetWrapper(const QStringList& words) { m_wrapper = words; }
    // Sets a variable of the program's environment, TALVEN_PORT_DIR among them.
    void SetEnvironment(const QString& name, const QString& value) { m_environment[name] = value; }

    // Runs the program to its end, with input on its stdin.
    Result Run(const QStringList& arguments, const QByteArray& input = {}) const;
    // Runs it twice at once, the first run's stdout piped into the second's stdin, as a shell
    // pipe does; the second run's result, with the first run's exit status in firstStatus.
    Result RunPiped(const QStringList& first, const QStringList& second, int* firstStatus) const;
    // Runs it with stderr on a pseudo-terminal, as a person at a terminal sees it; result.err
    // holds what the terminal got.
    Result RunOnTerminal(const QStringList& arguments) const;
    // Starts it and returns at once, for a run the test ends itself.
    std::unique_ptr<QProcess> Start(const QStringList& arguments) const;

private:
    void Prepare(QProcess& process, const QStringList& arguments) const;

    QStringList m_wrapper;
    std::map<QString, QString> m_environment;
    QTemporaryDir m_portDir;
    QTemporaryDir m_workDir;
    std::map<int, std::unique_ptr<SimulatedBoard>> m_boards;
};

// The demo scenario of the simulated board: three ISO 15693 tags, two ISO 14443A cards and one
// ISO 14443B card.
BoardScenario DemoScenario();

// What a running program has written to stdout so far, gathered as it comes.
class OutputSoFar {
public:
    explicit OutputSoFar(QProcess& process) : m_process(process) {}
    // Takes in what has come since, and tells whether the output holds text.
    bool Has(const QString& text);
    const QString& Text();

private:
    QProcess& m_process;
    QString m_text;
};

// The text of talven-cli's manual page (troff source).
QString CliManual();

// The output with every time stamp (hh:mm:ss.mmm) replaced by "T", so it can be compared.
QString WithoutTimes(const QString& text);

// The words of a command line, split at spaces.
QStringList Words(const QString& line);
