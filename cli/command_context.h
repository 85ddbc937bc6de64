#pragma once

#include "command_line.h"
#include "command_line_log.h"
#include "exit_status.h"
#include "result_output.h"

#include <optional>

// What a command runs with: its arguments and options, where its results go, and the log, which
// also knows the errors the core reported.
struct CommandContext {
    const Invocation& invocation;
    // The port --port named, as the link opens it; none: find the reader.
    std::optional<QString> port;
    const ResultOutput& out;
    CommandLineLog& log;

    // Opens the log file and finds the reader (--port, or discovery as the window's). Every
    // command that talks to the reader calls it once its arguments have been checked. From then
    // on the first exchange the reader does not answer ends the command's exchanges.
    ExitStatus ConnectReader() const;

    // The status for what ended the command's exchanges: the reader lost (said when the program
    // ends), or the errors reported since the command started.
    ExitStatus StatusOfErrors() const;
};

// Says what is wrong with the command line and returns ExitStatus::Usage.
ExitStatus UsageError(const QString& message);
// Says why the command failed and returns status.
ExitStatus Failure(ExitStatus status, const QString& message);
