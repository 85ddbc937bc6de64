#include "restore_fields.h"

#include "messages.h"
#include "restore_output.h"

using State = RestoreProgress::State;

FieldRestore::FieldRestore(const CommandContext& context, const TagQueries& tag,
                           RestoreProgress& progress, const TagDump& dump,
                           const SystemInfoResult& held)
    : m_context(context), m_tag(tag), m_progress(progress),
      m_blocksOnly(context.invocation.Has("blocks-only")), m_fields{
                                                               {.name = "the AFI",
                                                                .key = "afi",
                                                                .inInfo = &SystemInfoResult::afi,
                                                                .write = &TagQueries::WriteAfi,
                                                                .dumped = dump.afi},
                                                               {.name = "the DSFID",
                                                                .key = "dsfid",
                                                                .inInfo = &SystemInfoResult::dsfid,
                                                                .write = &TagQueries::WriteDsfid,
                                                                .dumped = dump.dsfid}} {
    for (ByteField& field : m_fields) {
        field.held = held.*field.inInfo;
        field.toWrite =
            Compared(field) && field.dumped.compare(field.held, Qt::CaseInsensitive) != 0;
        if (field.toWrite)
            m_progress.AddEntry(field.Entry());
    }
}

bool FieldRestore::Compared(const ByteField& field) const {
    return !m_blocksOnly && !field.dumped.isEmpty() && !field.held.isEmpty();
}

RestoreStep FieldRestore::Run() {
    bool anyWritten = false;
    const RestoreStep written = Write(anyWritten);
    if (written.stopped || !anyWritten)
        return written;
    const RestoreStep verified = Verify();
    return {Worse(written.status, verified.status), verified.stopped};
}

RestoreStep FieldRestore::Write(bool& anyWritten) {
    RestoreStep outcome;
    for (ByteField& field : m_fields) {
        if (!field.toWrite) {
            if (Compared(field))
                PrintRestoreResult(m_context, QLatin1String(field.key), "field", field.dumped,
                                   "unchanged");
            continue;
        }
        m_progress.SetEntry(field.Entry(), State::Unknown);
        const ExitStatus written = (m_tag.*field.write)(field.dumped);
        if (TagQueries::EndsWalk(written, m_tag.LastReply()))
            return {written, true};
        if (written != ExitStatus::Ok) {
            // A locked byte answers with the tag's error; the restore goes on without it.
            PrintMessage(QStringLiteral("%1 is not restored (it holds %2, the dump %3)")
                             .arg(QLatin1String(field.name), field.held, field.dumped));
            m_progress.SetEntry(field.Entry(), State::NotRestored);
            field.toWrite = false;
            outcome.status = Worse(outcome.status, written);
            continue;
        }
        anyWritten = true;
    }
    return outcome;
}

// Both bytes come back in one system information.
RestoreStep FieldRestore::Verify() {
    SystemInfoResult after;
    if (const ExitStatus read = m_tag.SystemInfo(after); read != ExitStatus::Ok)
        return {read, true};
    RestoreStep outcome;
    for (const ByteField& field : m_fields) {
        if (!field.toWrite)
            continue;
        const QString held = after.*field.inInfo;
        if (held.compare(field.dumped, Qt::CaseInsensitive) != 0) {
            PrintMessage(QStringLiteral("%1 reads back %2, not %3")
                             .arg(QLatin1String(field.name), held, field.dumped));
            m_progress.SetEntry(field.Entry(), State::NotRestored);
            outcome.status = ExitStatus::Failed;
            continue;
        }
        m_progress.SetEntry(field.Entry(), State::Written);
        PrintRestoreResult(m_context, QLatin1String(field.key), "field", field.dumped, "written");
    }
    return outcome;
}
