#include "reader_connection.h"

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

ExitStatus ProbeNamedPort(const QString& entry) {
    // Select Port's form of the name, so the log shows what the window's would.
    g_portName = entry.startsWith(kDevicePrefix) ? entry : kDevicePrefix + entry;
    if (ProbeSelectedPort() == 1)
        return ExitStatus::Ok;
    const SerialLine::OpenError error = LastPortOpenError();
    if (error != SerialLine::OpenError::None)
        PrintMessage(ShortName(entry) + QStringLiteral(": ") +
                     DescribeOpenError(error, LastPortOpenErrno()));
    else
        PrintMessage(ShortName(entry) + QStringLiteral(": no reader answered"));
    return ExitStatus::NoReader;
}

} // namespace

QString PortShownName() {
    return ShortName(g_portName);
}

bool IsPortName(const QString& entry) {
    return PortNumberOf(entry).has_value();
}

ExitStatus FindReader(const QString& portEntry) {
    if (!portEntry.isEmpty())
        return ProbeNamedPort(portEntry);
    if (FindReaderPort() == 1)
        return ExitStatus::Ok;
    for (const QString& name : PortsInUseAtLastSearch())
        PrintMessage(name + QStringLiteral(": ") +
                     DescribeOpenError(SerialLine::OpenError::InUse, 0));
    PrintMessage(PortDirectoryInUse()
                     ? QStringLiteral("no reader found on COM9 to COM0 of TALVEN_PORT_DIR (%1)")
                           .arg(qEnvironmentVariable("TALVEN_PORT_DIR"))
                     : QStringLiteral("no reader found on COM9 to COM0"));
    return ExitStatus::NoReader;
}
