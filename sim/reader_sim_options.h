#pragma once

#include "board_faults.h"
#include "usb_adapter.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the command line of talven-reader-sim asks for.
struct ReaderSimOptions {
    bool helpShown = false;
    QString portDir;
    int comNumber = 3;
    bool comGiven = false;
    QString scenarioPath;
    QStringList tagDumps; // --tag: talven-cli dump files whose tags join the field
    QString replayPath;   // a recorded log to answer from, instead of the field
    QString serial;       // empty: a name of the process's own
    QString controlPath;  // empty: no control FIFO
    BoardFaults faults;
    sim::UsbAdapter adapter; // between the board and the host
};

inline constexpr int kLongestLatencyMs = 60000;

// Reads the command line; nothing when it is not usable (the reason is printed). --help prints
// the help and gives options with helpShown set.
std::optional<ReaderSimOptions> ParseReaderSimArguments(const QStringList& arguments);
