#include "command_context.h"

#include "link/exchange_run.h"
#include "messages.h"
#include "reader_connection.h"
#include "reader_loss.h"

ExitStatus CommandContext::ConnectReader() const {
    QString error;
    if (!log.Open(&error))
        return Failure(ExitStatus::Output, error);
    if (const ExitStatus found = FindReader(port); found != ExitStatus::Ok)
        return found;
    // Discovery goes on past ports that do not answer; once the reader is found, the first
    // exchange it does not answer ends the command.
    StartExchangeRun();
    SetReaderFailureEndsRun(true);
    // A port that fails from now on is the reader lost, said once when the command ends.
    log.LeavePortFailuresToCommand();
    return ExitStatus::Ok;
}

ExitStatus CommandContext::StatusOfErrors() const {
    if (ReaderLost())
        return ExitStatus::NoReader;
    return StatusOfReportedErrors(log.ShownErrors());
}

ExitStatus UsageError(const QString& message) {
    return Failure(ExitStatus::Usage, message);
}

ExitStatus Failure(ExitStatus status, const QString& message) {
    PrintMessage(message);
    return status;
}
