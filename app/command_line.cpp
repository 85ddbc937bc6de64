#include "command_line.h"

#include <cstdio>

namespace {

constexpr int kBadCommandLine = 2;

const char* const kHelp = R"(Usage: talven [OPTION]...
Talven Control: a console for a TRF7960 HF RFID reader board on a serial port.

Opens the main window, looks for the reader on COM9 down to COM0 and logs every exchange in
Talven.log in the working directory, which each start empties.

  -h, --help     show this help and exit
      --version  show the version and exit

Qt's own options work as in every Qt program, for example -platform NAME, -style NAME,
-display HOST:N (X11), -qwindowgeometry WxH+X+Y and -reverse.

Environment:
  TALVEN_PORT_DIR  a directory of COMn links to serial devices, used instead of the
                   USB and ACM serial devices

See talven(1), talven-cli(1) and talven-reader-sim(1).
)";

void Print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// The toolkit's options that take the next argument as their value, and those that stand alone;
// each also with two dashes, and those with a value also as -option=value.
const char* const kToolkitOptionsWithValue[] = {"platform",
                                                "platformpluginpath",
                                                "platformtheme",
                                                "plugin",
                                                "qwindowgeometry",
                                                "qwindowicon",
                                                "qwindowtitle",
                                                "session",
                                                "display",
                                                "geometry",
                                                "style",
                                                "stylesheet",
                                                "title",
                                                "name",
                                                "visual",
                                                "ncols",
                                                "cmap",
                                                "qmljsdebugger",
                                                "dialogs",
                                                "fontengine",
                                                "darkmode"};
const char* const kToolkitFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

QString OptionName(const QString& argument) {
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    return name.left(name.indexOf(QLatin1Char('=')));
}

} // namespace

QStringList ArgumentsWithoutToolkitOptions(const QStringList& arguments) {
    QStringList left;
    for (qsizetype index = 0; index < arguments.size(); ++index) {
        const QString& argument = arguments.at(index);
        if (!argument.startsWith(QLatin1Char('-')) || argument.size() < 2) {
            left << argument;
            continue;
        }
        const QString name = OptionName(argument);
        bool taken = false;
        for (const char* flag : kToolkitFlags)
            taken = taken || (name == QLatin1String(flag) && !argument.contains(QLatin1Char('=')));
        for (const char* option : kToolkitOptionsWithValue) {
            if (name != QLatin1String(option))
                continue;
            taken = true;
            // -option value: the value goes with it.
            if (!argument.contains(QLatin1Char('=')) && index + 1 < arguments.size())
                ++index;
        }
        if (!taken)
            left << argument;
    }
    return left;
}

std::optional<int> AnswerInformationRequest(const QStringList& arguments) {
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            Print(stdout, QString::fromUtf8(kHelp));
            return 0;
        }
        if (argument == QLatin1String("--version")) {
            Print(stdout, QStringLiteral("talven %1\n").arg(QStringLiteral(TALVEN_VERSION)));
            return 0;
        }
    }
    return std::nullopt;
}

std::optional<int> RefuseLeftoverArguments(const QStringList& arguments) {
    if (arguments.isEmpty())
        return std::nullopt;
    const QString& first = arguments.first();
    const QString what = first.startsWith(QLatin1Char('-')) && first.size() > 1
                             ? QStringLiteral("unknown option")
                             : QStringLiteral("unexpected argument");
    Print(stderr, QStringLiteral("talven: %1 '%2'\nTry 'talven --help' for more information.\n")
                      .arg(what, first));
    return kBadCommandLine;
}
