#include "reader_loss.h"

#include "link/exchange_run.h"
#include "link/port_open_error.h"
#include "link/serial_port.h"
#include "messages.h"
#include "reader_connection.h"

namespace {

bool g_told = false;

} // namespace

bool ReaderLost() {
    const RunEnd end = ExchangeRunEnd();
    return end == RunEnd::NoReply || end == RunEnd::PortFailed;
}

QString ReaderLossMessage() {
    const QString port = PortShownName();
    if (ExchangeRunEnd() == RunEnd::NoReply)
        return port + QStringLiteral(": the reader stopped answering");
    QString detail = ExchangeRunEndDetail();
    // Why the port did not open tells a reader unplugged from one another program has taken.
    const SerialLine::OpenError reason = LastPortOpenError();
    if (detail.startsWith(QLatin1String(kFailedToOpenPort)) &&
        reason != SerialLine::OpenError::None)
        detail += QStringLiteral(": ") + DescribeLastPortOpenError();
    return port + QStringLiteral(": the reader is gone (%1)").arg(detail);
}

void TellReaderLoss(const QString& text) {
    PrintMessage(text);
    g_told = true;
}

bool ReaderLossTold() {
    return g_told;
}
