#include "command_line.h"

namespace {

struct GlobalOption {
    const char* name;
    const char* shortName; // null when none
    bool takesValue;
};

constexpr GlobalOption kGlobalOptions[] = {
    {"port", nullptr, true},     {"timeout", nullptr, true}, {"log", nullptr, true},
    {"json", nullptr, false},    {"verbose", "v", false},    {"help", "h", false},
    {"version", nullptr, false},
};

const GlobalOption* FindGlobal(const QString& name, bool shortForm) {
    for (const GlobalOption& option : kGlobalOptions) {
        const char* candidate = shortForm ? option.shortName : option.name;
        if (candidate != nullptr && name == QLatin1String(candidate))
            return &option;
    }
    return nullptr;
}

const OptionSpec* FindCommandOption(const std::vector<OptionSpec>* options, const QString& name) {
    if (options == nullptr)
        return nullptr;
    for (const OptionSpec& option : *options) {
        if (name == QLatin1String(option.name))
            return &option;
    }
    return nullptr;
}

void SetGlobal(Invocation& invocation, const GlobalOption& option, const QString& value) {
    const QLatin1String name(option.name);
    if (name == QLatin1String("port"))
        invocation.port = value;
    else if (name == QLatin1String("timeout"))
        invocation.timeout = value;
    else if (name == QLatin1String("log"))
        invocation.logFile = value;
    else if (name == QLatin1String("json"))
        invocation.json = true;
    else if (name == QLatin1String("verbose"))
        invocation.verbose = true;
    else if (name == QLatin1String("help"))
        invocation.help = true;
    else
        invocation.version = true;
}

} // namespace

std::optional<Invocation> ParseCommandLine(const QStringList& arguments,
                                           const CommandOptions& optionsOf, QString* error) {
    Invocation invocation;
    const std::vector<OptionSpec>* commandOptions = nullptr;
    bool optionsEnded = false;
    const auto fail = [error](const QString& reason) -> std::optional<Invocation> {
        *error = reason;
        return std::nullopt;
    };

    for (qsizetype at = 0; at < arguments.size(); ++at) {
        const QString& argument = arguments.at(at);
        const bool longForm = argument.startsWith(QLatin1String("--")) && argument.size() > 2;
        const bool shortForm = !longForm && argument.size() > 1 &&
                               argument.startsWith(QLatin1Char('-')) &&
                               argument != QLatin1String("--");
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || (!longForm && !shortForm)) {
            if (invocation.command.isEmpty()) {
                invocation.command = argument;
                commandOptions = optionsOf(argument);
                if (commandOptions == nullptr)
                    return fail(QStringLiteral("unknown command '%1'").arg(argument));
            } else {
                invocation.arguments.append(argument);
            }
            continue;
        }

        QString name = argument.mid(longForm ? 2 : 1);
        std::optional<QString> inlineValue;
        if (const qsizetype equals = name.indexOf(QLatin1Char('=')); longForm && equals >= 0) {
            inlineValue = name.mid(equals + 1);
            name.truncate(equals);
        }
        const auto takeValue = [&]() -> std::optional<QString> {
            if (inlineValue)
                return inlineValue;
            if (at + 1 < arguments.size())
                return arguments.at(++at);
            return std::nullopt;
        };

        if (const GlobalOption* global = FindGlobal(name, shortForm)) {
            QString value;
            if (global->takesValue) {
                const std::optional<QString> given = takeValue();
                if (!given)
                    return fail(QStringLiteral("option %1 needs a value").arg(argument));
                value = *given;
            } else if (inlineValue) {
                return fail(QStringLiteral("option --%1 takes no value").arg(name));
            }
            SetGlobal(invocation, *global, value);
            continue;
        }
        const OptionSpec* option = longForm ? FindCommandOption(commandOptions, name) : nullptr;
        if (option == nullptr) {
            if (invocation.command.isEmpty())
                return fail(QStringLiteral("unknown option %1").arg(argument));
            return fail(
                QStringLiteral("unknown option %1 for %2").arg(argument, invocation.command));
        }
        if (option->valueName == nullptr) {
            if (inlineValue)
                return fail(QStringLiteral("option --%1 takes no value").arg(name));
            invocation.options.insert(name, QString());
            continue;
        }
        const std::optional<QString> value = takeValue();
        if (!value)
            return fail(QStringLiteral("option --%1 needs a value").arg(name));
        invocation.options.insert(name, *value);
    }
    return invocation;
}
