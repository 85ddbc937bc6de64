#pragma once

#include <QStringList>

// What a script can rely on: the exit status says what kind of failure ended a command.
enum class ExitStatus {
    Ok = 0,
    Failed = 1,   // the reader or a tag answered with an error, or no tag answered
    Usage = 2,    // bad usage, or a field refused by the request checks
    NoReader = 3, // no reader or port could be used
    Output = 4,   // a result could not be written (stdout, --out, --log)
};

// The status the errors the core reported during a command stand for, when the command ended
// because of them: a port that could not be opened means no reader, a request refused by its
// checks ("Send aborted") or a payload too long means bad usage, anything else a failure.
ExitStatus StatusOfReportedErrors(const QStringList& errors);

// The worse of two outcomes, so a command that goes on after a failure keeps it.
ExitStatus Worse(ExitStatus a, ExitStatus b);
