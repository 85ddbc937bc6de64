#include "reader_sim_program.h"

#include "board_control.h"
#include "line_clock.h"
#include "tag_dump_file.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

void Say(const QString& line) {
    std::printf("talven-reader-sim: %s\n", qPrintable(line));
    std::fflush(stdout);
}

void Refuse(const QString& line) {
    std::fprintf(stderr, "talven-reader-sim: %s\n", qPrintable(line));
}

} // namespace

namespace {

int ComOf(const ReaderSimOptions& options, const sim::SessionReplay* replay) {
    if (replay != nullptr && !options.comGiven && replay->ComNumber() >= 0)
        return replay->ComNumber();
    return options.comNumber;
}

} // namespace

ReaderSimProgram::ReaderSimProgram(const ReaderSimOptions& options, BoardScenario scenario,
                                   std::shared_ptr<sim::SessionReplay> replay)
    : options_(options), comNumber_(ComOf(options, replay.get())),
      com_(QStringLiteral("COM%1").arg(comNumber_)), faults_(options.faults),
      board_(std::move(scenario), options.faults, options.serial), replay_(std::move(replay)) {
    board_.SetAdapter(options.adapter);
    if (replay_)
        board_.SetReplay(replay_);
}

void ReaderSimProgram::ReplugWhenDue() {
    if (replay_ && !board_.IsPlugged() && replay_->TakeReplug(sim::NowNs())) {
        NoticeUnplug();
        Plug();
    }
}

bool ReaderSimProgram::Start(QString* error) {
    if (!board_.Plug(options_.portDir, comNumber_, error)) {
        return false;
    }
    plugged_ = true;
    SayPlugged();
    return true;
}

void ReaderSimProgram::SayPlugged() {
    // Both absolute, so that a relative --port-dir still gives the by-id name alone.
    const QDir portDir(QFileInfo(options_.portDir).absoluteFilePath());
    Say(QStringLiteral("%1 -> %2 -> %3 in %4")
            .arg(com_, portDir.relativeFilePath(QFileInfo(board_.StablePath()).absoluteFilePath()),
                 board_.SlavePath(), portDir.absolutePath()));
}

void ReaderSimProgram::NoticeUnplug() {
    if (!plugged_ || board_.IsPlugged()) {
        return;
    }
    plugged_ = false;
    BoardFaults once = faults_;
    once.unplugAfterFrames = 0;
    ChangeFaults(once);
    Say(com_ + QStringLiteral(" unplugged"));
}

void ReaderSimProgram::ChangeFaults(const BoardFaults& faults) {
    faults_ = faults;
    board_.SetFaults(faults_);
}

void ReaderSimProgram::Plug() {
    if (board_.IsPlugged()) {
        Refuse(QStringLiteral("plug: %1 is plugged in already").arg(com_));
        return;
    }
    QString error;
    if (!board_.Plug(options_.portDir, comNumber_, &error)) {
        Refuse(QStringLiteral("plug: ") + error);
        return;
    }
    plugged_ = true;
    SayPlugged();
}

void ReaderSimProgram::Unplug() {
    if (!board_.IsPlugged()) {
        Refuse(QStringLiteral("unplug: %1 is unplugged already").arg(com_));
        return;
    }
    board_.Unplug();
    plugged_ = false;
    Say(com_ + QStringLiteral(" unplugged"));
}

void ReaderSimProgram::Carry(QByteArrayView line) {
    // A board that unplugged itself meanwhile says so before any control acts on it.
    NoticeUnplug();
    const BoardControl control = ParseBoardControl(line, kLongestLatencyMs);
    if (!control.problem.isEmpty()) {
        Refuse(control.problem);
        return;
    }
    BoardFaults faults = faults_;
    switch (control.kind) {
    case BoardControl::Kind::Plug:
        Plug();
        return;
    case BoardControl::Kind::Unplug:
        Unplug();
        return;
    case BoardControl::Kind::Reload:
        Reload();
        return;
    case BoardControl::Kind::Silent:
        faults.silent = true;
        ChangeFaults(faults);
        Say(com_ + QStringLiteral(" silent: frames are taken in and not answered"));
        return;
    case BoardControl::Kind::Answer:
        faults.silent = false;
        ChangeFaults(faults);
        Say(faults.latencyMs == 0
                ? com_ + QStringLiteral(" answers")
                : QStringLiteral("%1 answers, late by %2 ms").arg(com_).arg(faults.latencyMs));
        return;
    case BoardControl::Kind::Late:
        faults.latencyMs = control.lateMs;
        ChangeFaults(faults);
        Say((faults.latencyMs == 0
                 ? com_ + QStringLiteral(" replies without delay")
                 : QStringLiteral("%1 replies late by %2 ms").arg(com_).arg(faults.latencyMs)) +
            (faults.silent ? QStringLiteral(" once it answers") : QString()));
        return;
    }
}

void ReaderSimProgram::Reload() {
    if (options_.scenarioPath.isEmpty()) {
        Refuse(QStringLiteral("no scenario file to read again"));
        return;
    }
    QString error;
    auto scenario = BoardScenario::FromFile(options_.scenarioPath, &error);
    if (scenario && !AddDumpedTags(*scenario, options_.tagDumps, &error)) {
        scenario.reset();
    }
    if (!scenario) {
        Refuse(QStringLiteral("field unchanged: ") + error);
        return;
    }
    board_.ChangeField(*scenario);
    Say(QStringLiteral("field changed: %1 ISO 15693, %2 ISO 14443A, %3 ISO 14443B")
            .arg(scenario->iso15693.size())
            .arg(scenario->iso14443a.size())
            .arg(scenario->iso14443b.size()));
}
