#include "serial_port.h"

#include "device_identity.h"
#include "exchange_run.h"
#include "link_state.h"
#include "log/traffic_log.h"
#include "port_binding.h"

#include <utility>

QString g_portName = QStringLiteral("COM1");
SerialLine g_portHandle;
int g_portOpen = 0;

PortTimeouts g_commandTimeouts = kCommandTimeouts;
PortTimeouts g_probeTimeouts = kProbeTimeouts;

namespace {

SerialLine::OpenError g_lastOpenError = SerialLine::OpenError::None;
int g_lastOpenErrno = 0;
QString g_lastOpenPath;
std::function<void(const QString&)> g_foundDeviceLost;

const LibraryGlobals kSerialPortGlobals{
    StateOf(kLinkLibrary, "g_portName", g_portName),
    LibraryGlobal{kLinkLibrary,
                  "g_portHandle",
                  &g_portHandle,
                  [] { return !g_portHandle.IsOpen(); },
                  [] { g_portHandle.Close(); },
                  {},
                  nullptr},
    StateOf(kLinkLibrary, "g_portOpen", g_portOpen),
    StateOf(kLinkLibrary, "g_commandTimeouts", g_commandTimeouts,
            [](PortTimeouts& timeouts) { ++timeouts.readInterval; }),
    StateOf(kLinkLibrary, "g_probeTimeouts", g_probeTimeouts,
            [](PortTimeouts& timeouts) { ++timeouts.readInterval; }),
    StateOf(kLinkLibrary, "g_lastOpenError", g_lastOpenError),
    StateOf(kLinkLibrary, "g_lastOpenErrno", g_lastOpenErrno),
    StateOf(kLinkLibrary, "g_lastOpenPath", g_lastOpenPath),
    StateOf(kLinkLibrary, "g_foundDeviceLost", g_foundDeviceLost),
};

// Reported to the operator, and the end of the run where a failing port ends it.
void ReportPortFailure(const QString& text) {
    ReportError(text);
    NoteReaderFailure(RunEnd::PortFailed, text);
}

// A name that leads nowhere, and a bound port whose device is gone, fail the same way as a
// device that is missing.
bool OpenLine(const QString& name) {
    const std::optional<PortTarget> target = PortTargetOf(name);
    if (!target) {
        g_portHandle.Close();
        g_lastOpenError = SerialLine::OpenError::NoDevice;
        g_lastOpenErrno = 0;
        g_lastOpenPath.clear();
        return false;
    }
    g_lastOpenPath = target->path;
    const bool opened = g_portHandle.Open(target->path, target->requiredDevice);
    g_lastOpenError = g_portHandle.LastOpenError();
    g_lastOpenErrno = g_portHandle.OpenErrno();
    return opened;
}

} // namespace

SerialLine* OpenPort() {
    if (g_portOpen == 1)
        return &g_portHandle;
    if (g_portName.size() < 3) {
        ReportPortFailure(QString::fromLatin1(kSelectSerialPort));
        return nullptr;
    }
    Log(g_portName);
    if (!OpenLine(g_portName)) {
        ReportPortFailure(QString::fromLatin1(kFailedToOpenPort) + g_portName);
        if (g_lastOpenError == SerialLine::OpenError::NoDevice && IsPortBound(g_portName) &&
            g_foundDeviceLost)
            g_foundDeviceLost(g_portName);
        return nullptr;
    }
    g_portHandle.ApplyLineSettings();
    g_portHandle.SetTimeouts(g_commandTimeouts);
    g_portOpen = 1;
    return &g_portHandle;
}

int OpenProbePort(const QString& name) {
    if (!OpenLine(name))
        return 1;
    g_portHandle.ApplyLineSettings();
    // Only the read time-outs of the probe set; the write ones stay as the port has them.
    PortTimeouts timeouts = g_portHandle.Timeouts();
    timeouts.readInterval = g_probeTimeouts.readInterval;
    timeouts.readMultiplier = g_probeTimeouts.readMultiplier;
    timeouts.readConstant = g_probeTimeouts.readConstant;
    timeouts.readFirstByte = g_probeTimeouts.readFirstByte;
    g_portHandle.SetTimeouts(timeouts);
    g_portOpen = 1;
    return 0;
}

SerialLine::OpenError LastPortOpenError() {
    return g_lastOpenError;
}

int LastPortOpenErrno() {
    return g_lastOpenErrno;
}

QString LastPortOpenPath() {
    return g_lastOpenPath;
}

void ClosePort() {
    g_portHandle.Close();
    g_portOpen = 0;
}

void BindFoundPort(const QString& name) {
    if (const std::optional<DeviceIdentity> device = IdentifyLineDevice(g_portHandle))
        BindPort(name, *device);
}

void ForgetFoundPort(const QString& name) {
    UnbindPort(name);
}

void SetFoundDeviceLostHandler(std::function<void(const QString&)> handler) {
    g_foundDeviceLost = std::move(handler);
}
