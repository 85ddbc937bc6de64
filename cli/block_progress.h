#pragma once

#include "block_reader.h"
#include "command_line.h"

#include <QString>

// How far a command that walks a tag's memory has come, "dump: reading 96 of 256 blocks", on
// stderr while it goes on. Shown only on a terminal, never beside the log lines of -v, and only
// once the blocks have cost more than a few exchanges: a memory read in two chunks is over
// before a person could read the line.
class BlockProgress {
public:
    BlockProgress(const Invocation& invocation, QString command);
    ~BlockProgress();
    BlockProgress(const BlockProgress&) = delete;
    BlockProgress& operator=(const BlockProgress&) = delete;

    // A new stage: "reading", "writing", of that many blocks.
    void Stage(const QString& doing, int total);
    // After each exchange of the stage: the blocks it has done so far.
    void Exchanged(int done);
    // Clears the line, before the results go out.
    void Finish();

private:
    static constexpr int kFewExchanges = 4;

    bool m_shown;
    QString m_command;
    QString m_doing;
    int m_total = 0;
    int m_exchanges = 0;
};

// Blocks 0 to count - 1 of the reader's tag, shown as the stage "reading" of progress.
ExitStatus ReadMemory(BlockReader& reader, int count, BlockProgress& progress,
                      QList<BlockData>& blocks);
