#include "command_context.h"

#include "messages.h"
#include "reader_connection.h"

ExitStatus CommandContext::ConnectReader() const {
    QString error;
    if (!log.Open(&error))
        return UsageError(error);
    return FindReader(invocation.port);
}

ExitStatus UsageError(const QString& message) {
    return Failure(ExitStatus::Usage, message);
}

ExitStatus Failure(ExitStatus status, const QString& message) {
    PrintMessage(message);
    return status;
}
