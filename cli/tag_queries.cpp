#include "tag_queries.h"

#include "iso15693/block_read_decoder.h"
#include "iso15693/block_security_decoder.h"
#include "iso15693/hex_text.h"
#include "iso15693/system_info_report.h"
#include "iso15693/tag_answer.h"
#include "iso15693_session.h"
#include "messages.h"

ExitStatus TagQueries::Exchange(Iso15693Choices choices) const {
    choices.addressed = 1;
    choices.uid = m_uid;
    choices.highDataRate = m_protocol.highDataRate;
    choices.doubleSubCarrier = m_protocol.doubleSubCarrier;
    m_reply.clear();
    return SendIso15693(m_context, choices, m_reply);
}

ExitStatus TagQueries::Send(Iso15693Choices choices, const QString& what) const {
    if (const ExitStatus sent = Exchange(choices); sent != ExitStatus::Ok)
        return sent;
    return CheckTagAnswer(m_reply, what);
}

bool TagQueries::EndsWalk(ExitStatus status, const QString& reply) {
    return status != ExitStatus::Ok && ReadTagAnswer(reply).answer != TagAnswer::Error;
}

ExitStatus TagQueries::SystemInfo(SystemInfoResult& info) const {
    Iso15693Choices choices;
    choices.command = kGetSystemInfo;
    if (const ExitStatus sent = Send(choices, QStringLiteral("system information"));
        sent != ExitStatus::Ok)
        return sent;
    const std::optional<SystemInfoResult> decoded = DecodeSystemInfo(m_reply, m_uid, 1);
    if (!decoded) {
        PrintMessage(QStringLiteral("the tag's answer holds no system information"));
        return ExitStatus::Failed;
    }
    info = *decoded;
    return ExitStatus::Ok;
}

ExitStatus TagQueries::BlockSecurity(int first, int count, QList<int>& statuses) const {
    Iso15693Choices choices;
    choices.command = kGetMultipleBlockSecurityStatus;
    choices.firstBlock = UpperHexByte(first);
    choices.blockCount = UpperHexByte(count - 1);
    if (const ExitStatus sent = Send(choices, QStringLiteral("security status"));
        sent != ExitStatus::Ok)
        return sent;
    const std::optional<QList<int>> decoded = ReadBlockSecurityReply(m_reply);
    if (!decoded || decoded->size() != count) {
        PrintMessage(
            QStringLiteral("the tag's answer holds no security status for %1 blocks").arg(count));
        return ExitStatus::Failed;
    }
    statuses = *decoded;
    return ExitStatus::Ok;
}

ExitStatus TagQueries::ReadBlock(int block, QString& data, int option, int* security) const {
    Iso15693Choices choices;
    choices.command = kReadSingleBlock;
    choices.firstBlock = UpperHexByte(block);
    choices.option = option;
    if (const ExitStatus sent =
            Send(choices, QStringLiteral("reading block ") + choices.firstBlock);
        sent != ExitStatus::Ok)
        return sent;
    const std::optional<QString> shown = DecodeBlockRead(m_reply);
    if (!shown) {
        PrintMessage(QStringLiteral("the tag's answer holds no block %1").arg(choices.firstBlock));
        return ExitStatus::Failed;
    }
    // With the Option flag the status byte travelled first, so it comes out last.
    const ShownBlock split = SplitShownBlock(shown->toUpper(), option);
    if (option != 0) {
        const std::optional<int> status = ParseHexNumber(split.securityStatus);
        if (!status || split.data.isEmpty()) {
            PrintMessage(
                QStringLiteral("the tag's answer holds no block %1").arg(choices.firstBlock));
            return ExitStatus::Failed;
        }
        if (security)
            *security = *status;
    }
    data = split.data;
    return ExitStatus::Ok;
}

ExitStatus TagQueries::AskBlocks(int first, int count, int option) const {
    Iso15693Choices choices;
    choices.command = kReadMultipleBlocks;
    choices.firstBlock = UpperHexByte(first);
    choices.blockCount = UpperHexByte(count - 1);
    choices.option = option;
    return Exchange(choices);
}

ExitStatus TagQueries::WriteBlock(int block, const QString& data) const {
    Iso15693Choices choices;
    choices.command = kWriteSingleBlock;
    choices.firstBlock = UpperHexByte(block);
    choices.data = data;
    return Send(choices, QStringLiteral("writing block ") + choices.firstBlock);
}

ExitStatus TagQueries::WriteAfi(const QString& afi) const {
    Iso15693Choices choices;
    choices.command = kWriteAfi;
    choices.afi = afi.toUpper();
    return Send(choices, QStringLiteral("writing the AFI"));
}

ExitStatus TagQueries::WriteDsfid(const QString& dsfid) const {
    Iso15693Choices choices;
    choices.command = kWriteDsfid;
    choices.dsfid = dsfid.toUpper();
    return Send(choices, QStringLiteral("writing the DSFID"));
}
