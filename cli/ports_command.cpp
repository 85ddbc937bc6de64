#include "ports_command.h"

#include "link/device_identity.h"
#include "link/port_names.h"
#include "link/port_open_error.h"
#include "link/reader_discovery.h"
#include "link/serial_port.h"
#include "messages.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// The highest port number discovery tries.
constexpr int kHighestTried = 9;

struct PortEntry {
    int number;
    QString name;   // COMn
    QString device; // where the name leads; empty when nowhere
    QString byId;   // the device's stable name; empty when it has none
};

// Every COMn entry of the port directory, also one that leads nowhere.
QList<int> PortDirectoryNumbers() {
    const QDir dir(qEnvironmentVariable("TALVEN_PORT_DIR"));
    QList<int> numbers;
    for (const QString& name :
         dir.entryList({QStringLiteral("COM*")}, QDir::AllEntries | QDir::System)) {
        if (const std::optional<int> number = PortNumberOf(name);
            number && name == QStringLiteral("COM%1").arg(*number))
            numbers << *number;
    }
    std::sort(numbers.begin(), numbers.end(), std::greater<>());
    return numbers;
}

QList<PortEntry> PortsToList() {
    QList<int> numbers;
    if (PortDirectoryInUse()) {
        numbers = PortDirectoryNumbers();
    } else {
        for (int number = kHighestTried; number >= 0; --number)
            numbers << number;
    }
    QList<PortEntry> ports;
    for (const int number : numbers) {
        PortEntry entry{number, QStringLiteral("COM%1").arg(number), QString(), QString()};
        const std::optional<QString> path = DevicePathOfPort(entry.name);
        if (!path)
            continue;
        entry.device = QFileInfo(*path).canonicalFilePath();
        entry.byId = StableNameAt(*path);
        ports << entry;
    }
    return ports;
}

struct ProbeOutcome {
    QString result; // reader, other, silent, held, unusable
    QString reply;  // what it answered, for reader and other
    QString error;  // why it could not be used, for unusable
};

ProbeOutcome Probe(const QString& name) {
    g_portName = name;
    const int found = ProbeSelectedPort();
    const SerialLine::OpenError error = LastPortOpenError();
    if (error == SerialLine::OpenError::InUse)
        return {QStringLiteral("held"), QString(), QString()};
    if (error != SerialLine::OpenError::None)
        return {QStringLiteral("unusable"), QString(), DescribeLastPortOpenError()};
    if (found == 1)
        return {QStringLiteral("reader"), LastProbeReply(), QString()};
    if (LastProbeReply().isEmpty())
        return {QStringLiteral("silent"), QString(), QString()};
    return {QStringLiteral("other"), LastProbeReply(), QString()};
}

QJsonValue TextOrNull(const QString& text) {
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

// Why there is no port to list at all; empty when the place the names lead to is there.
QString WhyNoPorts() {
    if (PortDirectoryInUse()) {
        const QString dir = qEnvironmentVariable("TALVEN_PORT_DIR");
        return QFileInfo(dir).isDir()
                   ? QStringLiteral("no COMn entry in TALVEN_PORT_DIR (%1)").arg(dir)
                   : QStringLiteral("no port directory: TALVEN_PORT_DIR (%1) is not a directory")
                         .arg(dir);
    }
    return QStringLiteral("no serial device: nothing at %1/ttyACM* or %1/ttyUSB*")
        .arg(DirectoryOfDeviceNames());
}

} // namespace

ExitStatus RunPorts(const CommandContext& context) {
    const bool probe = context.invocation.Has("probe");
    if (probe) {
        QString error;
        if (!context.log.Open(&error))
            return Failure(ExitStatus::Output, error);
    }
    const QList<PortEntry> ports = PortsToList();
    // Nothing to list is no answer a script could take for "no ports here, all fine".
    if (ports.isEmpty())
        return Failure(ExitStatus::NoReader, WhyNoPorts());
    bool anyRefused = false;
    for (const PortEntry& port : ports) {
        const auto orDash = [](const QString& text) {
            return text.isEmpty() ? QStringLiteral("-") : text;
        };
        QStringList text{port.name, orDash(port.device), orDash(port.byId)};
        JsonFields json;
        json.Add(QStringLiteral("port"), port.name)
            .Add(QStringLiteral("device"), TextOrNull(port.device))
            .Add(QStringLiteral("byId"), TextOrNull(port.byId));
        if (probe) {
            const ProbeOutcome outcome = Probe(port.name);
            anyRefused = anyRefused || outcome.result == QLatin1String("held") ||
                         outcome.result == QLatin1String("unusable");
            text << outcome.result;
            if (!outcome.reply.isEmpty())
                text << QuotedReply(outcome.reply);
            if (!outcome.error.isEmpty())
                text << QStringLiteral("(%1)").arg(outcome.error);
            json.Add(QStringLiteral("probe"), outcome.result);
            if (!outcome.reply.isEmpty())
                json.Add(QStringLiteral("reply"), outcome.reply);
            if (!outcome.error.isEmpty())
                json.Add(QStringLiteral("error"), outcome.error);
        }
        context.out.Result(text.join(QLatin1Char(' ')), json);
    }
    // A port listed that cannot be opened is one no program of this user can use.
    return anyRefused ? ExitStatus::NoReader : ExitStatus::Ok;
}
