#include "board_commands.h"

#include "iso15693/hex_text.h"
#include "link/reader_link.h"
#include "link/reader_switches.h"
#include "log/traffic_log.h"
#include "reader_loss.h"

namespace {

ExitStatus PrintReply(const CommandContext& context, int received, const QString& reply,
                      JsonFields json) {
    if (received <= 0)
        return Failure(ExitStatus::Failed, QStringLiteral("no reply from the reader"));
    if (context.out.Json())
        context.out.Raw(json.Add(QStringLiteral("reply"), reply).Compact());
    else
        context.out.Raw(reply.toLatin1());
    return ExitStatus::Ok;
}

} // namespace

ExitStatus RunRaw(const CommandContext& context) {
    const QString& payload = context.invocation.arguments.at(0);
    // The board takes pairs of hexadecimal digits; anything else would cost a read time-out.
    if (payload.isEmpty() || payload.size() % 2 != 0 || !IsHexText(payload))
        return UsageError(
            QStringLiteral("a payload is pairs of hexadecimal digits, not '%1'").arg(payload));
    if (const ExitStatus connected = context.ConnectReader(); connected != ExitStatus::Ok)
        return connected;
    if (SendCommand(payload, 0) != 0)
        return context.StatusOfErrors();
    QString reply;
    const int received = ReadReply(reply, kReplyCapacity);
    if (ReaderLost())
        return ExitStatus::NoReader;
    return PrintReply(context, received, reply,
                      JsonFields().Add(QStringLiteral("payload"), payload));
}

ExitStatus RunSwitch(const CommandContext& context) {
    const QString& which = context.invocation.arguments.at(0);
    const QString& state = context.invocation.arguments.at(1);
    const bool agc = which == QLatin1String("agc");
    const bool am = which == QLatin1String("am");
    if (!agc && !am && which != QLatin1String("enable"))
        return UsageError(QStringLiteral("switch takes agc, am or enable, not '%1'").arg(which));
    if (state != QLatin1String("on") && state != QLatin1String("off"))
        return UsageError(QStringLiteral("a switch is on or off, not '%1'").arg(state));
    if (const ExitStatus connected = context.ConnectReader(); connected != ExitStatus::Ok)
        return connected;
    const int on = state == QLatin1String("on") ? 1 : 0;
    QString reply;
    const int received = agc  ? SwitchAgc(on, reply)
                         : am ? SwitchMainChannelAm(on, reply)
                              : SwitchTrf(on, context.log, reply);
    if (!context.log.ShownErrors().isEmpty() || ReaderLost())
        return context.StatusOfErrors();
    return PrintReply(
        context, received, reply,
        JsonFields().Add(QStringLiteral("switch"), which).Add(QStringLiteral("on"), on == 1));
}
