#pragma once

#include <QStringList>

// Tries COM9 down to COM0 with the identification command and takes the first port whose reply
// holds the reader's marker. Returns 1 when found (g_portName names it, bound to the device that
// answered), 0 when not. Leaves the port closed.
int FindReaderPort();

// The ports the last FindReaderPort found there but could not open (another program holds one,
// no permission, not a terminal, ...), in the order tried, each with why, as DescribeOpenError
// words it. A port that is not there is not among them.
struct RefusedPort {
    QString port;
    QString why;
};
QList<RefusedPort> PortsRefusedAtLastSearch();

// The ports the last FindReaderPort found answering without the reader's marker, with what they
// answered, in the order tried.
struct ProbeAnswer {
    QString port;
    QString reply;
};
QList<ProbeAnswer> OtherAnswersAtLastSearch();

// The reply to the last identification sent by a probe; empty when none came.
QString LastProbeReply();

// Tests g_portName the same way, from where the name leads now; binds it when the reader
// answered. Returns 1 then. Leaves the port closed.
int ProbeSelectedPort();
