#include "reader_connection.h"

#include "link/device_path_port.h"
#include "link/port_names.h"
#include "link/port_open_error.h"
#include "link/reader_discovery.h"
#include "link/serial_port.h"
#include "messages.h"

namespace {

const QString kDevicePrefix = QStringLiteral("\\\\.\\");

QString ShortName(const QString& name) {
    return name.startsWith(kDevicePrefix) ? name.mid(kDevicePrefix.size()) : name;
}

QString NotAReader(const QString& port, const QString& reply) {
    return QStringLiteral("%1 answered %2, which is not a TRF7960 reader")
        .arg(port, QuotedReply(reply));
}

ExitStatus ProbeNamedPort(const QString& name) {
    const QString shown = ShortName(name);
    // A device path is looked at before it is opened: nothing that cannot be a serial line is.
    if (IsDevicePathPort(name)) {
        if (const std::optional<QString> why = WhyNotSerialDevice(name)) {
            PrintMessage(*why == QLatin1String(kNothingThere)
                             ? shown + QStringLiteral(": no such device")
                             : QStringLiteral("%1 is %2, not a serial device").arg(shown, *why));
            return ExitStatus::NoReader;
        }
    }
    g_portName = name;
    if (ProbeSelectedPort() == 1)
        return ExitStatus::Ok;
    const SerialLine::OpenError error = LastPortOpenError();
    if (error == SerialLine::OpenError::NotTerminal && IsDevicePathPort(name))
        PrintMessage(QStringLiteral("%1 is a character device but not a terminal, not a serial "
                                    "device")
                         .arg(shown));
    else if (error != SerialLine::OpenError::None)
        PrintMessage(shown + QStringLiteral(": ") + DescribeLastPortOpenError());
    else if (!LastProbeReply().isEmpty())
        PrintMessage(NotAReader(shown, LastProbeReply()));
    else
        PrintMessage(shown + QStringLiteral(": no reader answered"));
    return ExitStatus::NoReader;
}

} // namespace

QString PortShownName() {
    return ShortName(g_portName);
}

ExitStatus FindReader(const std::optional<QString>& portName) {
    if (portName)
        return ProbeNamedPort(*portName);
    if (FindReaderPort() == 1)
        return ExitStatus::Ok;
    for (const RefusedPort& refused : PortsRefusedAtLastSearch())
        PrintMessage(refused.port + QStringLiteral(": ") + refused.why);
    for (const ProbeAnswer& answer : OtherAnswersAtLastSearch())
        PrintMessage(NotAReader(answer.port, answer.reply));
    PrintMessage(PortDirectoryInUse()
                     ? QStringLiteral("no reader found on COM9 to COM0 of TALVEN_PORT_DIR (%1)")
                           .arg(qEnvironmentVariable("TALVEN_PORT_DIR"))
                     : QStringLiteral("no reader found on COM9 to COM0"));
    return ExitStatus::NoReader;
}
