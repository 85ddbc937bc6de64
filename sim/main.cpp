// talven-reader-sim: a simulated TRF7960 reader board on a pseudo-terminal, linked as COMn in a
// port directory, for running Talven Control without the hardware.

#include "control_fifo.h"
#include "control_fifo_watch.h"
#include "reader_sim_options.h"
#include "reader_sim_program.h"
#include "tag_dump_file.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

constexpr int kBadArguments = 2;
constexpr int kNotStarted = 1;
// How soon a board that unplugged itself says so.
constexpr int kLookMs = 100;

int NotStarted(const QString& reason) {
    std::fprintf(stderr, "talven-reader-sim: %s\n", qPrintable(reason));
    return kNotStarted;
}

// The next of the handled signals, or 0.
int TakeSignal(int signalFd) {
    signalfd_siginfo info{};
    return ::read(signalFd, &info, sizeof info) == ssize_t(sizeof info) ? int(info.ssi_signo) : 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const auto options = ParseReaderSimArguments(app.arguments());
    if (!options) {
        return kBadArguments;
    }
    if (options->helpShown) {
        return 0;
    }
    BoardScenario scenario;
    if (!options->scenarioPath.isEmpty()) {
        QString error;
        auto loaded = BoardScenario::FromFile(options->scenarioPath, &error);
        if (!loaded) {
            std::fprintf(stderr, "talven-reader-sim: %s\n", qPrintable(error));
            return kBadArguments;
        }
        scenario = std::move(*loaded);
    }
    if (QString error; !AddDumpedTags(scenario, options->tagDumps, &error)) {
        std::fprintf(stderr, "talven-reader-sim: %s\n", qPrintable(error));
        return kBadArguments;
    }

    // The board thread inherits the mask, so the signals reach only the wait below.
    sigset_t handled;
    sigemptyset(&handled);
    sigaddset(&handled, SIGINT);
    sigaddset(&handled, SIGTERM);
    sigaddset(&handled, SIGHUP);
    sigaddset(&handled, SIGQUIT);
    pthread_sigmask(SIG_BLOCK, &handled, nullptr);
    // A reader of stdout that went away is no reason to end without cleaning up: the lines are
    // lost, the board goes on.
    std::signal(SIGPIPE, SIG_IGN);
    const int signalFd = ::signalfd(-1, &handled, SFD_CLOEXEC | SFD_NONBLOCK);
    if (signalFd < 0) {
        return NotStarted(QStringLiteral("signalfd failed"));
    }

    // Created before the board says where it is, so a script that waits for that line can
    // drive it at once.
    ControlFifo control;
    // Ended before the FIFO is removed, at every end the program reaches itself.
    ControlFifoWatch watch;
    QString error;
    if (!options->controlPath.isEmpty() && (!control.Open(options->controlPath, &error) ||
                                            !watch.Start(options->controlPath, &error))) {
        return NotStarted(error);
    }
    std::shared_ptr<sim::SessionReplay> replay;
    if (!options->replayPath.isEmpty()) {
        QString error;
        auto recorded = sim::ReadRecordedSession(options->replayPath, &error);
        if (!recorded) {
            std::fprintf(stderr, "talven-reader-sim: %s\n", qPrintable(error));
            return kBadArguments;
        }
        replay = std::make_shared<sim::SessionReplay>(std::move(*recorded));
        std::printf("talven-reader-sim: replay of %s: %zu frames\n",
                    qPrintable(options->replayPath), replay->Count());
    }
    ReaderSimProgram program(*options, std::move(scenario), replay);
    if (!program.Start(&error)) {
        return NotStarted(error);
    }

    bool controlled = control.Fd() >= 0;
    for (;;) {
        pollfd fds[2] = {{signalFd, POLLIN, 0}, {control.Fd(), POLLIN, 0}};
        const int ready = ::poll(fds, 2, kLookMs);
        program.NoticeUnplug();
        program.ReplugWhenDue();
        if (ready > 0 && fds[1].revents != 0) {
            for (const QByteArray& line : control.ReadLines()) {
                program.Carry(line);
            }
            if (controlled && control.Fd() < 0) {
                std::fprintf(stderr, "talven-reader-sim: %s is gone: no more controls\n",
                             qPrintable(options->controlPath));
                controlled = false;
            }
        }
        for (int signal = TakeSignal(signalFd); signal != 0; signal = TakeSignal(signalFd)) {
            if (signal != SIGHUP) {
                program.Stop();
                return 0;
            }
            program.Reload();
        }
        program.ForgetFrames();
    }
}
