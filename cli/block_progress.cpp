#include "block_progress.h"

#include "messages.h"
#include "stderr_terminal.h"

BlockProgress::BlockProgress(const Invocation& invocation, QString command)
    : m_shown(!invocation.verbose && StderrIsTerminal()), m_command(std::move(command)) {}

BlockProgress::~BlockProgress() {
    EndProgress();
}

void BlockProgress::Stage(const QString& doing, int total) {
    m_doing = doing;
    m_total = total;
}

void BlockProgress::Exchanged(int done) {
    if (!m_shown || ++m_exchanges <= kFewExchanges)
        return;
    ShowProgress(
        QStringLiteral("%1: %2 %3 of %4 blocks").arg(m_command, m_doing).arg(done).arg(m_total));
}

void BlockProgress::Finish() {
    EndProgress();
}

ExitStatus ReadMemory(BlockReader& reader, int count, BlockProgress& progress,
                      QList<BlockData>& blocks) {
    progress.Stage(QStringLiteral("reading"), count);
    return reader.Read({0, count}, blocks, [&progress](int done) { progress.Exchanged(done); });
}
