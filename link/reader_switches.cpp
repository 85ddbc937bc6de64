#include "reader_switches.h"

#include "log/traffic_log.h"
#include "reader_commands.h"
#include "reader_link.h"

namespace {

int Exchange(const char* command, QString& reply) {
    SendCommand(QString::fromLatin1(command), 0);
    return ReadReply(reply, kReplyCapacity);
}

} // namespace

int SwitchAgc(int on, QString& reply) {
    return Exchange(on == 1 ? kAgcOn : kAgcOff, reply);
}

int SwitchMainChannelAm(int on, QString& reply) {
    return Exchange(on == 1 ? kMainChannelAm : kMainChannelAmOff, reply);
}

int SwitchTrf(int enable, LogWindow& log, QString& reply) {
    const char* command;
    if (enable == 1) {
        topEnableTRF = 1;
        command = kEnableTrf;
    } else {
        topEnableTRF = 0;
        command = kDisableTrf;
    }
    log.LogLine(QStringLiteral("write"));
    SendCommand(QString::fromLatin1(command), 0);
    log.LogLine(QStringLiteral("read"));
    const int received = ReadReply(reply, kReplyCapacity);
    log.LogLine(QStringLiteral("okokok"));
    log.LogLine(QStringLiteral("topEnableTRF = %1").arg(topEnableTRF));
    return received;
}
