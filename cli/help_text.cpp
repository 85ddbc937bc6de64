#include "help_text.h"

namespace {

constexpr int kOptionColumn = 24;

// A name too long for its column puts its help on the next line.
QString OptionLine(const QString& option, const QString& help) {
    const qsizetype width = kOptionColumn - 3;
    const QString name = option.size() > width
                             ? option + QLatin1Char('\n') + QString(kOptionColumn, QLatin1Char(' '))
                             : option.leftJustified(width) + QLatin1Char(' ');
    return QStringLiteral("  ") + name + help + QLatin1Char('\n');
}

QString OptionName(const OptionSpec& option) {
    QString name = QStringLiteral("--") + QLatin1String(option.name);
    if (option.valueName)
        name += QLatin1Char(' ') + QLatin1String(option.valueName);
    return name;
}

QString Synopsis(const CommandSpec& command) {
    QString synopsis = QStringLiteral("talven-cli [OPTIONS] ") + QLatin1String(command.name);
    if (*command.arguments)
        synopsis += QLatin1Char(' ') + QLatin1String(command.arguments);
    if (!command.options.empty())
        synopsis += QStringLiteral(" [COMMAND OPTIONS]");
    return synopsis;
}

const char kAddressed[] =
    "UID is the tag's, most significant byte first (16 hexadecimal digits), as the\n"
    "inventory lists it. BLOCK, N, DATA and XX are the \"15693\" page's entries, checked\n"
    "as the page checks them, with its messages (\"Long Data\", \"Send aborted\"), but\n"
    "DATA may hold a block of any size, 1 to 32 bytes.\n";

} // namespace

QString ProgramHelp() {
    QString help = QStringLiteral(
        "Usage: talven-cli [OPTIONS] COMMAND [ARGS]\n"
        "\n"
        "Talks to a TRF7960 HF RFID reader board on a serial port with the requests,\n"
        "checks, decoders and search of Talven Control, for shell scripts. Without --port\n"
        "it finds the reader as the window does, trying COM9 down to COM0.\n"
        "\n"
        "Options:\n");
    help += OptionLine(QStringLiteral("--port PORT"),
                       QStringLiteral("the reader's port, probed first (forms below)"));
    help += OptionLine(QStringLiteral("--timeout SECONDS"),
                       QStringLiteral("longest wait for a reply's first byte, 0.1 to 60 "
                                      "(default 2)"));
    help += OptionLine(QStringLiteral("--log FILE"),
                       QStringLiteral("write the traffic log to FILE, as Talven.log"));
    help +=
        OptionLine(QStringLiteral("--json"), QStringLiteral("results as one JSON object per line"));
    help += OptionLine(QStringLiteral("-v, --verbose"),
                       QStringLiteral("the traffic log's lines on stderr too"));
    help += OptionLine(QStringLiteral("-h, --help"),
                       QStringLiteral("this help; COMMAND --help for a command's"));
    help += OptionLine(QStringLiteral("--version"), QStringLiteral("the program's version"));
    help += QStringLiteral("\nCommands:\n");
    for (const CommandSpec& command : Commands()) {
        QString name = QLatin1String(command.name);
        if (*command.arguments)
            name += QLatin1Char(' ') + QLatin1String(command.arguments);
        help += OptionLine(name, QLatin1String(command.summary));
    }
    help += QStringLiteral(
        "\n"
        "Results go to stdout, one line each; messages to stderr.\n"
        "Exit status: 0 done; 1 the reader or a tag answered with an error, or no tag\n"
        "answered; 2 bad usage, or a field refused by the checks; 3 no reader or port\n"
        "could be used (a port held by another program says \"port in use\"), or the\n"
        "reader stopped answering or its port failed: the first exchange it does not\n"
        "answer within the time-out ends the command, and a reply cut by a failing port\n"
        "is no reply; 4 output: a result could not be written (stdout, --out, --log).\n"
        "\n"
        "PORT is COMn or \\\\.\\COMn: the n-th of /dev/ttyACM*, /dev/ttyUSB* (COM1 the first),\n"
        "or with TALVEN_PORT_DIR set that directory's entry COMn, as for the window; or a\n"
        "device path (/dev/ttyUSB0, /dev/serial/by-id/...), kept as given across a\n"
        "replug; or a device name (ttyUSB0) in TALVEN_PORT_DIR, else in /dev. Only a\n"
        "terminal device is opened; anything else is refused before a byte is written.\n"
        "talven-cli ports lists the ports and what they lead to.\n"
        "\n"
        "The port is held for one program at a time. talven-cli holds it while it runs;\n"
        "the window from its first command until it ends (a protocol set-up closes it\n"
        "for a moment), so a window that has sent nothing yet holds none.\n");
    return help;
}

QString CommandHelp(const CommandSpec& command) {
    QString help = QStringLiteral("Usage: ") + Synopsis(command) + QStringLiteral("\n\n") +
                   QLatin1String(command.details) + QLatin1Char('\n');
    if (QLatin1String(command.arguments).startsWith(QLatin1String("UID")))
        help += QLatin1Char('\n') + QLatin1String(kAddressed);
    if (!command.options.empty()) {
        help += QStringLiteral("\nCommand options:\n");
        for (const OptionSpec& option : command.options)
            help += OptionLine(OptionName(option), QLatin1String(option.help));
    }
    help += QStringLiteral("\nSee talven-cli --help for the program's options.\n");
    return help;
}

QString UsageHint(const CommandSpec* command) {
    if (command == nullptr)
        return QStringLiteral("see talven-cli --help");
    return QStringLiteral("usage: ") + Synopsis(*command) + QStringLiteral(" (see talven-cli ") +
           QLatin1String(command->name) + QStringLiteral(" --help)");
}
