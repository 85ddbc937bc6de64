#include "reader_discovery.h"

#include "link_state.h"
#include "log/traffic_log.h"
#include "port_open_error.h"
#include "reader_commands.h"
#include "reader_link.h"
#include "serial_port.h"

namespace {

const QString kPortFound = QStringLiteral("**** COM Port found! ****");
const QString kPortNotFound = QStringLiteral("**** COM Port NOT found! Check COM Port! ****");
const QString kErrorOpening = QStringLiteral("**** Error opening COM port! ****");

QList<RefusedPort> g_portsRefused;
QList<ProbeAnswer> g_otherAnswers;
QString g_lastProbeReply;

const LibraryGlobals kDiscoveryGlobals{
    StateOf(kLinkLibrary, "g_portsRefused", g_portsRefused),
    StateOf(kLinkLibrary, "g_otherAnswers", g_otherAnswers),
    StateOf(kLinkLibrary, "g_lastProbeReply", g_lastProbeReply),
};

// Sends the identification on the open probe port and tells whether a reader answered.
// Returns -1 when the command was not sent.
int AskForReader() {
    g_lastProbeReply.clear();
    if (SendCommand(QString::fromLatin1(kIdentify), 0) == 1)
        return -1;
    ReadReply(g_lastProbeReply, kReplyCapacity);
    return g_lastProbeReply.contains(QLatin1String(kReaderMarker)) ? 1 : 0;
}

} // namespace

int FindReaderPort() {
    g_portsRefused.clear();
    g_otherAnswers.clear();
    int found = 0;
    for (int number = 9; number >= 0; --number) {
        const QString name = QStringLiteral("COM%1").arg(number);
        Log(name);
        ForgetFoundPort(name);
        if (OpenProbePort(name) != 0) {
            // A port that is there but refused is worth a line: skipped in silence, a device the
            // user may not open would read as no reader at all.
            if (LastPortOpenError() != SerialLine::OpenError::NoDevice) {
                const RefusedPort refused{name, DescribeLastPortOpenError()};
                g_portsRefused.append(refused);
                Log(QStringLiteral("%1 cannot be opened: %2").arg(name, refused.why));
            }
            continue;
        }
        const int answer = AskForReader();
        if (answer == 1) {
            g_portName = name;
            BindFoundPort(name);
            ClosePort();
            Log(kPortFound);
            found = 1;
            break;
        }
        if (answer == 0 && !g_lastProbeReply.isEmpty())
            g_otherAnswers.append({name, g_lastProbeReply});
        ClosePort();
    }
    g_portOpen = 0;
    return found;
}

QList<RefusedPort> PortsRefusedAtLastSearch() {
    return g_portsRefused;
}

QList<ProbeAnswer> OtherAnswersAtLastSearch() {
    return g_otherAnswers;
}

QString LastProbeReply() {
    return g_lastProbeReply;
}

int ProbeSelectedPort() {
    g_lastProbeReply.clear();
    // A selection starts from where the name leads now, not from the device found before.
    ForgetFoundPort(g_portName);
    if (OpenProbePort(g_portName) != 0) {
        Log(kErrorOpening);
        g_portOpen = 0;
        return 0;
    }
    const int answer = AskForReader();
    if (answer < 0) {
        ClosePort();
        Log(kErrorOpening);
        return 0;
    }
    Log(answer == 1 ? kPortFound : kPortNotFound);
    if (answer == 1)
        BindFoundPort(g_portName);
    ClosePort();
    return answer;
}
