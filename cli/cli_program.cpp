#include "cli_program.h"

#include "command_context.h"
#include "command_table.h"
#include "help_text.h"
#include "link/device_path_port.h"
#include "link/serial_port.h"
#include "messages.h"
#include "output_failure.h"
#include "port_argument.h"
#include "reader_connection.h"
#include "reader_loss.h"
#include "reply_timeout.h"

namespace {

ExitStatus RunCommandLine(const QStringList& arguments) {
    QString error;
    const std::optional<Invocation> invocation = ParseCommandLine(
        arguments,
        [](const QString& name) -> const std::vector<OptionSpec>* {
            const CommandSpec* command = FindCommand(name);
            return command ? &command->options : nullptr;
        },
        &error);
    if (!invocation) {
        PrintMessage(error);
        // The command named, when there is one, has the help that matters.
        const CommandSpec* named = nullptr;
        for (const QString& argument : arguments) {
            if (!named)
                named = FindCommand(argument);
        }
        PrintMessage(UsageHint(named));
        return ExitStatus::Usage;
    }
    const CommandSpec* command = FindCommand(invocation->command);
    if (invocation->version) {
        PrintText(QStringLiteral("talven-cli %1\n").arg(QStringLiteral(TALVEN_VERSION)));
        return ExitStatus::Ok;
    }
    if (invocation->help) {
        PrintText(command ? CommandHelp(*command) : ProgramHelp());
        return ExitStatus::Ok;
    }
    if (command == nullptr) {
        PrintMessage(QStringLiteral("no command given"));
        PrintMessage(UsageHint(nullptr));
        return ExitStatus::Usage;
    }
    const qsizetype count = invocation->arguments.size();
    if (count < command->minArguments || count > command->maxArguments) {
        PrintMessage(
            count < command->minArguments
                ? QStringLiteral("%1: missing arguments").arg(invocation->command)
                : QStringLiteral("%1: unexpected argument '%2'")
                      .arg(invocation->command, invocation->arguments.at(command->maxArguments)));
        PrintMessage(UsageHint(command));
        return ExitStatus::Usage;
    }
    std::optional<QString> portName;
    if (invocation->port) {
        portName = PortNameOfArgument(*invocation->port, &error);
        if (!portName) {
            PrintMessage(error);
            return ExitStatus::Usage;
        }
    }
    int timeoutMs = kDefaultReplyTimeoutMs;
    if (invocation->timeout) {
        const std::optional<int> given = ReplyTimeoutMsOf(*invocation->timeout);
        if (!given) {
            PrintMessage(QStringLiteral("--timeout takes seconds from 0.1 to 60, such as 2 or 0.5, "
                                        "not '%1'")
                             .arg(*invocation->timeout));
            return ExitStatus::Usage;
        }
        timeoutMs = *given;
    }
    UseTimeouts(timeoutMs);

    AllowDevicePathPorts(true);
    CommandLineLog log;
    log.WriteTo(invocation->logFile, invocation->verbose);
    g_mainWindow = &log;
    const ResultOutput out(invocation->json);
    const CommandContext context{*invocation, portName, out, log};
    const ExitStatus status = command->handler(context);
    if (status == ExitStatus::NoReader && ReaderLost() && !ReaderLossTold())
        PrintMessage(ReaderLossMessage());
    ClosePort();
    log.Close();
    g_mainWindow = nullptr;
    return status;
}

} // namespace

ExitStatus RunProgram(const QStringList& arguments) {
    const ExitStatus status = RunCommandLine(arguments);
    FlushOutputAtEnd();
    if (!OutputFailed())
        return status;
    PrintMessage(OutputFailureMessage());
    return ExitStatus::Output;
}
