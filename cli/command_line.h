#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// An option of a command: a flag, or an option with a value ("--afi 07" or "--afi=07").
struct OptionSpec {
    const char* name;      // without the dashes
    const char* valueName; // null for a flag
    const char* help;
};

// What the command line asks for.
struct Invocation {
    // The program's own options, taken before or after the command.
    std::optional<QString> port;    // none: find the reader; "" given is refused, not "none"
    std::optional<QString> timeout; // as given; checked by the program
    QString logFile;
    bool json = false;
    bool verbose = false;
    bool help = false;
    bool version = false;

    QString command; // empty when none was given
    QStringList arguments;
    QMap<QString, QString> options; // the command's options given; a flag maps to ""

    bool Has(const char* name) const { return options.contains(QLatin1String(name)); }
    QString Value(const char* name) const { return options.value(QLatin1String(name)); }
};

// The options a command takes; null for a command that does not exist.
using CommandOptions = std::function<const std::vector<OptionSpec>*(const QString& command)>;

// Reads the arguments after the program's name. "--" ends the options. Nothing, with the reason
// in error, for an unknown command or option, a missing value or a value given to a flag.
std::optional<Invocation> ParseCommandLine(const QStringList& arguments,
                                           const CommandOptions& optionsOf, QString* error);
