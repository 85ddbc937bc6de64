#include "iso15693_session.h"

#include "iso15693/hex_text.h"
#include "iso15693/iso15693_request.h"
#include "iso15693/iso15693_sending.h"
#include "iso15693/request_composition.h"
#include "iso15693/tag_answer.h"
#include "link/reader_link.h"
#include "log/traffic_log.h"
#include "messages.h"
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

namespace {

// The page's request, but Write Single Block carries the data of a block of any size.
ComposedIso15693Request Compose(int command, const Iso15693Request& settings) {
    if (command == kWriteSingleBlock)
        return ComposeWriteSingleBlockAnySize(settings);
    return ComposeIso15693Request(command, settings);
}

} // namespace

ExitStatus CheckRequest(const Iso15693Choices& choices) {
    Iso15693Request settings = g_iso15693Request;
    FillIso15693Request(choices, settings);
    const ComposedIso15693Request composed = Compose(choices.command, settings);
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
    int notSent = 1;
    if (choices.command == kWriteSingleBlock) {
        // The page's sending would hold the data to its 4 bytes; the request is the same.
        const ComposedIso15693Request composed = Compose(choices.command, g_iso15693Request);
        for (const QString& message : composed.messages)
            ReportError(message);
        if (!composed.requests.isEmpty() && SendCommand(composed.requests.first(), 0) == 0) {
            ReadReply(reply, kReplyCapacity);
            notSent = 0;
        }
    } else {
        notSent = SendIso15693Request(choices.command, reply);
    }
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
    PrintMessage(what.isEmpty() ? instead : what + QStringLiteral(": ") + instead);
    if (ReadTagAnswer(reply).answer == TagAnswer::NoTag)
        PrintNoTagHint();
    return ExitStatus::Failed;
}

void PrintNoTagHint() {
    // The board keeps the TRF7960 switched off between programs, and nothing can ask it whether
    // it is.
    PrintMessage(QStringLiteral("likely no tag in the field, or the TRF7960 switched off "
                                "(talven-cli switch enable on)"));
}

ExitStatus RunIso15693Command(const CommandContext& context, const Iso15693Choices& choices,
                              const Iso15693ProtocolChoices& protocol, QString& reply) {
    if (const ExitStatus prepared = PrepareIso15693Command(context, choices, protocol);
        prepared != ExitStatus::Ok)
        return prepared;
    return SendIso15693(context, choices, reply);
}

ExitStatus PrepareIso15693Command(const CommandContext& context, const Iso15693Choices& choices,
                                  const Iso15693ProtocolChoices& protocol) {
    if (const ExitStatus checked = CheckUidLength(choices.uid); checked != ExitStatus::Ok)
        return checked;
    if (const ExitStatus checked = CheckRequest(choices); checked != ExitStatus::Ok)
        return checked;
    if (const ExitStatus connected = context.ConnectReader(); connected != ExitStatus::Ok)
        return connected;
    return SetUpIso15693(context, protocol);
}
