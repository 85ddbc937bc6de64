#include "exchange_run.h"

#include "link_state.h"
#include "wait_abort.h"

namespace {

bool g_failureEndsRun = false;
RunEnd g_failure = RunEnd::None;
QString g_detail;

const LibraryGlobals kExchangeRunGlobals{
    StateOf(kLinkLibrary, "g_failureEndsRun", g_failureEndsRun),
    StateOf(kLinkLibrary, "g_failure", g_failure),
    StateOf(kLinkLibrary, "g_detail", g_detail),
};

} // namespace

void SetReaderFailureEndsRun(bool ends) {
    g_failureEndsRun = ends;
}

void StartExchangeRun() {
    g_failure = RunEnd::None;
    g_detail.clear();
}

RunEnd ExchangeRunEnd() {
    if (WaitAbortRequested())
        return RunEnd::Asked;
    return g_failureEndsRun ? g_failure : RunEnd::None;
}

QString ExchangeRunEndDetail() {
    return ExchangeRunEnd() == RunEnd::PortFailed ? g_detail : QString();
}

bool ReaderAnsweredThisRun() {
    return g_failure == RunEnd::None;
}

void NoteReaderFailure(RunEnd what, const QString& detail) {
    // The first failure is the one that tells what happened.
    if (g_failure != RunEnd::None || what == RunEnd::None || what == RunEnd::Asked)
        return;
    g_failure = what;
    g_detail = detail;
}
