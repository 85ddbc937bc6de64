#pragma once

#include "board_scenario.h"
#include "reader_sim_options.h"
#include "session_replay.h"
#include "simulated_board.h"

#include <QByteArrayView>

// The board of talven-reader-sim and what is done to it while the program runs: its start,
// controls, reloads of the scenario file and its end, each said in one line (what was done on
// stdout, why something could not be done on stderr).
class ReaderSimProgram {
public:
    // With replay, the board answers as the recorded one did, on its port unless --com.
    ReaderSimProgram(const ReaderSimOptions& options, BoardScenario scenario,
                     std::shared_ptr<sim::SessionReplay> replay = {});

    // Plugs the board in and says where; false, with the reason, when it cannot be.
    bool Start(QString* error);
    // One line from the control FIFO.
    void Carry(QByteArrayView line);
    // The field as the scenario file says now; a file that cannot be read leaves it as it was.
    void Reload();
    // Says so once when the board has unplugged itself (--unplug-after), which happens once a run.
    void NoticeUnplug();
    // Nobody here reads the board's record of frames; an all-day run must not grow it.
    void ForgetFrames() { board_.ClearPayloads(); }
    // A replayed board that vanished as recorded comes back when the recorded one did.
    void ReplugWhenDue();
    void Stop() { board_.Unplug(); }

private:
    void SayPlugged();
    void Plug();
    void Unplug();
    void ChangeFaults(const BoardFaults& faults);

    const ReaderSimOptions options_;
    const int comNumber_;
    const QString com_;
    BoardFaults faults_;
    SimulatedBoard board_;
    std::shared_ptr<sim::SessionReplay> replay_;
    bool plugged_ = false;
};
