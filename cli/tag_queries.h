#pragma once

#include "command_context.h"
#include "iso15693/request_choices.h"
#include "iso15693/system_info_decoder.h"

#include <QList>
#include <QString>

// Requests to one tag by block number, for the commands that walk its memory (dump, restore),
// each sent and decoded once the reader is set up. On failure each has said why, naming the
// block.
class TagQueries {
public:
    TagQueries(const CommandContext& context, const Iso15693ProtocolChoices& protocol,
               const QString& uid)
        : m_context(context), m_protocol(protocol), m_uid(uid.toUpper()) {}

    ExitStatus SystemInfo(SystemInfoResult& info) const;
    // The security status bytes of count blocks from block first, in one request.
    ExitStatus BlockSecurity(int first, int count, QList<int>& statuses) const;
    // The block's data, most significant byte first; with option also its security status.
    ExitStatus ReadBlock(int block, QString& data, int option = 0, int* security = nullptr) const;
    // Read Multiple Blocks of count blocks from block first, the answer left to the caller (in
    // LastReply()): ExitStatus::Ok whenever the reader answered, whatever the tag did.
    ExitStatus AskBlocks(int first, int count, int option) const;
    ExitStatus WriteBlock(int block, const QString& data) const;
    // Write AFI, Write DSFID with a byte as two hexadecimal digits.
    ExitStatus WriteAfi(const QString& afi) const;
    ExitStatus WriteDsfid(const QString& dsfid) const;

    // Whether a failure ends the walk: everything but the tag refusing that one block.
    static bool EndsWalk(ExitStatus status, const QString& reply);
    const QString& LastReply() const { return m_reply; }

private:
    ExitStatus Send(Iso15693Choices choices, const QString& what) const;
    ExitStatus Exchange(Iso15693Choices choices) const;

    const CommandContext& m_context;
    Iso15693ProtocolChoices m_protocol;
    QString m_uid;
    mutable QString m_reply;
};
