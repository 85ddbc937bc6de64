#pragma once

#include "command_context.h"
#include "iso15693/system_info_decoder.h"
#include "restore_progress.h"
#include "restore_step.h"
#include "tag_dump.h"
#include "tag_queries.h"

// The AFI and the DSFID of a restore, after the blocks: each written where the tag's differs
// from the dump's, both verified by one Get System Info. Only a byte both the dump and the tag
// know can be compared and put back; --blocks-only leaves both. A locked byte that differs is
// reported and fails the restore.
class FieldRestore {
public:
    FieldRestore(const CommandContext& context, const TagQueries& tag, RestoreProgress& progress,
                 const TagDump& dump, const SystemInfoResult& held);

    RestoreStep Run();

private:
    // A byte of the system information that a restore puts back.
    struct ByteField {
        const char* name; // as messages call it
        const char* key;  // as results and dumps call it
        QString SystemInfoResult::*inInfo;
        ExitStatus (TagQueries::*write)(const QString&) const;
        QString dumped;
        QString held = QString();
        bool toWrite = false;
        QString Entry() const { return QString::fromLatin1(key).toUpper(); }
    };

    bool Compared(const ByteField& field) const;
    RestoreStep Write(bool& anyWritten);
    RestoreStep Verify();

    const CommandContext& m_context;
    const TagQueries& m_tag;
    RestoreProgress& m_progress;
    bool m_blocksOnly;
    ByteField m_fields[2];
};
