#pragma once

#include "exit_status.h"

#include <QStringList>

// The whole program after its name: reads the command line, runs the command, closes the port
// and the log, and gives the exit status.
ExitStatus RunProgram(const QStringList& arguments);
