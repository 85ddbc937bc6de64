#include "restore_output.h"

#include "json_fields.h"
#include "messages.h"
#include "reader_loss.h"

void PrintRestoreResult(const CommandContext& context, const QString& what, const char* key,
                        const QString& data, const char* result) {
    context.out.Result(what + QLatin1Char(' ') + data + QLatin1Char(' ') + QLatin1String(result),
                       JsonFields()
                           .Add(QLatin1String(key), what)
                           .Add(QStringLiteral("data"), data)
                           .Add(QStringLiteral("result"), QLatin1String(result)));
}

ExitStatus RestoreStopped(const RestoreProgress& progress, ExitStatus status) {
    if (ReaderLost()) {
        TellReaderLoss(
            QStringLiteral("restore stopped: %1; %2").arg(ReaderLossMessage(), progress.Summary()));
        return ExitStatus::NoReader;
    }
    PrintMessage(QStringLiteral("restore stopped; ") + progress.Summary());
    return status;
}
