#include "restore_blocks.h"

#include "iso15693/hex_text.h"
#include "messages.h"
#include "restore_output.h"

#include <QMap>

#include <algorithm>

using State = RestoreProgress::State;

RestoreStep BlockRestore::Run(const TagDump& dump, const QList<BlockAction>& plan,
                              const QList<BlockData>& held) {
    m_shown.Stage(QStringLiteral("writing"),
                  int(std::count(plan.begin(), plan.end(), BlockAction::Write)));
    // Settled by the comparison already, so a restore cut short says so too.
    for (int block = 0; block < plan.size(); ++block) {
        if (plan.at(block) == BlockAction::Unchanged)
            m_progress.SetBlock(block, State::Unchanged);
    }
    RestoreStep outcome;
    const int blockCount = int(dump.blocks.size());
    for (const BlockSpan& chunk : ChunksOf({0, blockCount}, BlocksPerChunk(dump.blockSize))) {
        const RestoreStep step = RunChunk(chunk, dump, plan, held);
        outcome.status = Worse(outcome.status, step.status);
        if (step.stopped)
            return {step.status, true};
    }
    return outcome;
}

RestoreStep BlockRestore::RunChunk(BlockSpan chunk, const TagDump& dump,
                                   const QList<BlockAction>& plan, const QList<BlockData>& held) {
    RestoreStep outcome;
    QList<int> written;
    for (int block = chunk.first; block < chunk.End(); ++block) {
        const QString number = UpperHexByte(block);
        const QString& wanted = dump.blocks.at(block).data;
        switch (plan.at(block)) {
        case BlockAction::Unchanged:
            continue;
        case BlockAction::LockedDiffers:
            PrintMessage(QStringLiteral("block %1 is locked: not restored (it holds %2, the dump "
                                        "%3)")
                             .arg(number, held.at(block).data, wanted));
            m_progress.SetBlock(block, State::NotRestored);
            outcome.status = ExitStatus::Failed;
            continue;
        case BlockAction::Write:
            break;
        }
        // From the write on, only a read back that matches tells what the block holds.
        m_progress.SetBlock(block, State::Unknown);
        const ExitStatus status = m_tag.WriteBlock(block, wanted);
        m_shown.Exchanged(++m_writes);
        if (TagQueries::EndsWalk(status, m_tag.LastReply()))
            return {status, true};
        if (status != ExitStatus::Ok) {
            m_progress.SetBlock(block, State::NotRestored);
            outcome.status = Worse(outcome.status, status);
            continue;
        }
        m_progress.SetBlock(block, State::NotVerified);
        written.append(block);
    }
    if (!written.isEmpty()) {
        const RestoreStep verified = Verify(written, dump);
        outcome.status = Worse(outcome.status, verified.status);
        if (verified.stopped)
            return {verified.status, true};
    }
    Report(chunk, dump);
    return outcome;
}

// Reads the written blocks back: in one go from the first of them to the last, or, from a tag
// that refuses Read Multiple Blocks, each on its own.
RestoreStep BlockRestore::Verify(const QList<int>& written, const TagDump& dump) {
    QList<BlockSpan> spans;
    if (m_reader.ReadsInChunks()) {
        spans.append({written.constFirst(), written.constLast() - written.constFirst() + 1});
    } else {
        for (const int block : written)
            spans.append({block, 1});
    }
    QMap<int, QString> held;
    for (const BlockSpan& span : spans) {
        QList<BlockData> read;
        if (const ExitStatus status =
                m_reader.Read(span, read, [this](int) { m_shown.Exchanged(m_writes); });
            status != ExitStatus::Ok)
            return {status, true};
        for (int i = 0; i < read.size(); ++i)
            held.insert(span.first + i, read.at(i).data);
    }
    RestoreStep outcome;
    for (const int block : written) {
        const QString now = held.value(block);
        const QString& wanted = dump.blocks.at(block).data;
        if (now != wanted) {
            PrintMessage(QStringLiteral("block %1 reads back %2, not %3")
                             .arg(UpperHexByte(block), now, wanted));
            m_progress.SetBlock(block, State::NotRestored);
            outcome.status = ExitStatus::Failed;
            continue;
        }
        m_progress.SetBlock(block, State::Written);
    }
    return outcome;
}

void BlockRestore::Report(BlockSpan chunk, const TagDump& dump) const {
    for (int block = chunk.first; block < chunk.End(); ++block) {
        const State state = m_progress.BlockState(block);
        if (state != State::Unchanged && state != State::Written)
            continue;
        PrintRestoreResult(m_context, UpperHexByte(block), "block", dump.blocks.at(block).data,
                           state == State::Written ? "written" : "unchanged");
    }
}
