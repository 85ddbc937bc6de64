#include "reader_link.h"

#include "blocking_call.h"
#include "exchange_run.h"
#include "host_frame.h"
#include "link_state.h"
#include "log/traffic_log.h"
#include "probe_reply.h"
#include "reader_commands.h"
#include "serial_port.h"

#include <utility>

int topEnableTRF = 1;
int g_tagSearchRunning = 0;

namespace {

const QString kReadTimeout = QStringLiteral("*** Read TIMEOUT ***");
const QString kWriteFailed = QStringLiteral("*** Write to port failed ***");
const QString kLateReply = QStringLiteral("<-- (late) ");
const QString kCutReply = QStringLiteral("<-- (cut) ");

// A late reply still arriving is read off until the line has been quiet this long: longer than
// the pauses a USB serial adapter makes within a reply.
constexpr int kLateReplyQuietMs = 100;

// Why the last SendCommand sent nothing. The read that follows a refused command has no reply
// to wait for; after a run has ended, neither the command nor its read leave a trace.
enum class Refusal { None, Refused, NoPort, RunEnded };
Refusal g_lastRefusal = Refusal::None;

const LibraryGlobals kReaderLinkGlobals{
    StateOf(kLinkLibrary, "topEnableTRF", topEnableTRF),
    StateOf(kLinkLibrary, "g_tagSearchRunning", g_tagSearchRunning),
    StateOf(kLinkLibrary, "g_lastRefusal", g_lastRefusal),
};

int Refuse(Refusal why) {
    g_lastRefusal = why;
    return 1;
}

// The text of received bytes: up to the first zero byte, one character per byte.
QString ReplyText(const QByteArray& bytes, long received) {
    const qsizetype zero = bytes.left(received).indexOf('\0');
    return QString::fromLatin1(bytes.constData(), zero < 0 ? received : zero);
}

// Bytes waiting before a frame goes out belong to no command of this one's: a reply that came
// after its read had ended, or one left in the line before the port was opened. They are logged
// as late, never taken for the reply to the new frame.
void ReadOffLateReply(SerialLine& port) {
    QByteArray bytes(kReplyCapacity, '\0');
    // Nearly always nothing waits, and looking costs no hand-over to the waiting thread.
    long received = port.ReadWaiting(bytes.data(), bytes.size(), 0);
    if (received <= 0)
        return;
    const long rest = RunBlockingCall([&port, &bytes, received] {
        return port.ReadWaiting(bytes.data() + received, bytes.size() - received,
                                kLateReplyQuietMs);
    });
    // Late bytes cut by a failing port are still what came; the frame's write will tell the
    // failure.
    received += rest > 0 ? rest : port.CutBytes();
    Log(kLateReply + ReplyText(bytes, received));
}

} // namespace

int SendCommand(const QString& command, int closeAfterWrite) {
    if (ExchangeRunEnd() != RunEnd::None)
        return Refuse(Refusal::RunEnded);
    const QByteArray payload = PayloadBytes(command);
    if (topEnableTRF == 0 && payload != kDisableTrf) {
        ReportError(QString::fromLatin1(kEnableTrfFirst));
        return Refuse(Refusal::Refused);
    }
    if (payload.size() >= kPayloadLimit) {
        ReportError(QString::fromLatin1(kOutputBufferOverflow) +
                    QString::fromLatin1(payload.left(kPayloadLimit)));
        return Refuse(Refusal::Refused);
    }
    const QByteArray frame = BuildHostFrame(payload);
    // Late bytes are logged where they were found: ahead of the frame on a port already open,
    // right after the open otherwise.
    const bool wasOpen = g_portOpen == 1;
    if (wasOpen)
        ReadOffLateReply(g_portHandle);
    Log(QStringLiteral("--> ") + QString::fromLatin1(frame));
    SerialLine* port = OpenPort();
    if (!port)
        return Refuse(Refusal::NoPort);
    g_lastRefusal = Refusal::None;
    if (!wasOpen)
        ReadOffLateReply(*port);
    // A frame nearly always fits the driver's buffer at once; only the rest of one that does not
    // has to wait for the line.
    long written = port->WriteWithoutWaiting(frame.constData(), frame.size());
    if (written >= 0 && written < frame.size()) {
        const long done = written;
        const long rest = RunBlockingCall([port, &frame, done] {
            return port->Write(frame.constData() + done, frame.size() - done);
        });
        if (rest > 0)
            written += rest;
    }
    if (written != frame.size()) {
        Log(kWriteFailed);
        if (!WaitAbortRequested())
            NoteReaderFailure(RunEnd::PortFailed, QStringLiteral("Write to port failed"));
    }
    if (closeAfterWrite == 1)
        ClosePort();
    return 0;
}

int ReadReply(QString& reply, int maxBytes) {
    const Refusal refusal = std::exchange(g_lastRefusal, Refusal::None);
    if (refusal == Refusal::RunEnded)
        return 0;
    if (refusal == Refusal::Refused) {
        // Nothing went out, so nothing can come back: end at once, with the usual line.
        reply.clear();
        Log(kReadTimeout);
        return 0;
    }
    SerialLine* port = OpenPort();
    if (!port)
        return 0;
    if (refusal == Refusal::NoPort) {
        // The port opened only now; the command before this read never reached the reader.
        reply.clear();
        Log(kReadTimeout);
        return 0;
    }
    QByteArray bytes(qMax(maxBytes, 0), '\0');
    long received =
        RunBlockingCall([port, &bytes] { return port->Read(bytes.data(), bytes.size()); });
    QString text;
    if (received <= 0) {
        // A reply cut by a failing port is no reply; what came of it is kept in the log.
        if (received < 0 && port->CutBytes() > 0)
            Log(kCutReply + ReplyText(bytes, port->CutBytes()));
        Log(kReadTimeout);
        // A wait ended on request is nobody's failure.
        if (!WaitAbortRequested())
            NoteReaderFailure(received < 0 ? RunEnd::PortFailed : RunEnd::NoReply,
                              received < 0 ? QStringLiteral("Read from port failed") : QString());
        received = 0;
    } else {
        received = ReadRestOfProbeReply(*port, bytes, received);
        // The text ends at a zero byte; the count still holds every byte received.
        text = ReplyText(bytes, received);
        Log(QStringLiteral("<-- ") + text);
    }
    reply = text.left(qMax(maxBytes - 1, 0));
    return int(received);
}

int RestoreSwitchDefaults() {
    if (g_tagSearchRunning == 1)
        return 0;
    QString reply;
    for (const char* command : {kAgcOff, kMainChannelAm}) {
        if (SendCommand(QString::fromLatin1(command), 0) == 1)
            return 1;
        ReadReply(reply, kReplyCapacity);
    }
    return 0;
}
