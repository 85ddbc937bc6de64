#include "iso15693_session.h"

#include "iso15693/hex_text.h"
#include "iso15693/iso15693_request.h"
#include "iso15693/request_composition.h"
#include "iso15693/tag_answer.h"
#include "log/traffic_log.h"
#include "reader_loss.h"

namespace {

constexpr int kUidDigits = 16;

} // namespace

const std::vector<OptionSpec>& ProtocolOptions() {
    static const std::vector<OptionSpec> options{
        {"coding", "4|256", "data coding mode: 1 out of 4 (default) or 1 out of 256"},
        {"high-rate", nullptr, "high data rate"},
        {"double-subcarrier", nullptr, "double sub-carrier"},
        {"half-power", nullptr, "half RF output power"},
    };
    return options;
}

std::optional<Iso15693ProtocolChoices> ProtocolChoicesOf(const Invocation& invocation,
                                                         QString* error) {
    Iso15693ProtocolChoices choices;
    if (invocation.Has("coding")) {
        const QString coding = invocation.Value("coding");
        if (coding == QLatin1String("4")) {
            choices.codingMode = 0;
        } else if (coding == QLatin1String("256")) {
            choices.codingMode = 1;
        } else {
            *error = QStringLiteral("--coding takes 4 or 256, not '%1'").arg(coding);
            return std::nullopt;
        }
    }
    choices.highDataRate = invocation.Has("high-rate") ? 1 : 0;
    choices.doubleSubCarrier = invocation.Has("double-subcarrier") ? 1 : 0;
    choices.halfPower = invocation.Has("half-power") ? 1 : 0;
    return choices;
}

Iso15693Choices AddressedChoices(int command, const QString& uid,
                                 const Iso15693ProtocolChoices& protocol) {
    Iso15693Choices choices;
    choices.command = command;
    choices.addressed = 1;
    choices.highDataRate = protocol.highDataRate;
    choices.doubleSubCarrier = protocol.doubleSubCarrier;
    choices.uid = uid.toUpper();
    return choices;
}

ExitStatus CheckUidLength(const QString& uid) {
    if (uid.isEmpty() || uid.size() % 2 != 0 || uid.size() == kUidDigits || !IsHexText(uid))
        return ExitStatus::Ok;
    return UsageError(
        QStringLiteral("a UID has 16 hexadecimal digits, not %1: %2").arg(uid.size()).arg(uid));
}

ExitStatus CheckRequest(const Iso15693Choices& choices) {
    Iso15693Request settings = g_iso15693Request;
    FillIso15693Request(choices, settings);
    const ComposedIso15693Request composed = ComposeIso15693Request(choices.command, settings);
    for (const QString& message : composed.messages)
        ReportError(message);
    return composed.requests.isEmpty() ? ExitStatus::Usage : ExitStatus::Ok;
}

ExitStatus SetUpIso15693(const CommandContext& context, const Iso15693ProtocolChoices& protocol) {
    FillIso15693SetUp(protocol, g_iso15693Request);
    const int notSent = SetIso15693Protocol(protocol.codingMode);
    if (notSent != 0 || ReaderLost())
        return context.StatusOfErrors();
    return ExitStatus::Ok;
}

ExitStatus SendIso15693(const CommandContext& context, const Iso15693Choices& choices,
                        QString& reply) {
    FillIso15693Request(choices, g_iso15693Request);
    const int notSent = SendIso15693Request(choices.command, reply);
    if (notSent != 0 || ReaderLost())
        return context.StatusOfErrors();
    return ExitStatus::Ok;
}

namespace {

// What a reply holds instead of a tag's answer without error; empty for such an answer.
QString WhatCameInstead(const QString& reply) {
    const TagAnswerStatus status = ReadTagAnswer(reply);
    switch (status.answer) {
    case TagAnswer::Answered:
        return QString();
    case TagAnswer::NoReply:
        return QStringLiteral("no reply from the reader");
    case TagAnswer::NotTagData:
        return QStringLiteral("the reader answered: ") + reply;
    case TagAnswer::NoTag:
        return QStringLiteral("no tag answered");
    case TagAnswer::Collision:
        return QStringLiteral("several tags answered at once");
    case TagAnswer::Error:
        break;
    }
    if (status.errorCode < 0)
        return QStringLiteral("the tag answered with an error");
    return QStringLiteral("the tag answered with error %1 (%2)")
        .arg(UpperHexByte(status.errorCode), Iso15693ErrorText(status.errorCode));
}

} // namespace

ExitStatus CheckTagAnswer(const QString& reply, const QString& what) {
    const QString instead = WhatCameInstead(reply);
    if (instead.isEmpty())
        return ExitStatus::Ok;
    return Failure(ExitStatus::Failed,
                   what.isEmpty() ? instead : what + QStringLiteral(": ") + instead);
}

ExitStatus RunIso15693Command(const CommandContext& context, const Iso15693Choices& choices,
                              const Iso15693ProtocolChoices& protocol, QString& reply) {
    if (const ExitStatus checked = CheckUidLength(choices.uid); checked != ExitStatus::Ok)
        return checked;
    if (const ExitStatus checked = CheckRequest(choices); checked != ExitStatus::Ok)
        return checked;
    if (const ExitStatus connected = context.ConnectReader(); connected != ExitStatus::Ok)
        return connected;
    if (const ExitStatus setUp = SetUpIso15693(context, protocol); setUp != ExitStatus::Ok)
        return setUp;
    return SendIso15693(context, choices, reply);
}
