#pragma once

#include <QString>

// The exchanges that belong together, one handler's work in the window or one command of a
// command-line program, stop together. Once the run has ended no further exchange of it is
// started: SendCommand sends and logs nothing and returns 1, and the ReadReply after it returns 0
// at once, logging nothing. A run ends when the operator or a script ends the wait under way
// (wait_abort.h) and, where the program asks for it, when the reader stops answering or its port
// fails.

enum class RunEnd {
    None,
    Asked,      // the wait under way was ended on request; lasts until ClearWaitAbort
    NoReply,    // a read got nothing
    PortFailed, // the port could not be opened, or a write or read on it failed
};

// Whether a reader that does not answer, or a port that fails, ends the run. Off by default: the
// window goes on through every exchange as it always has.
void SetReaderFailureEndsRun(bool ends);

// Starts a new run: a reader failure that ended the last one is forgotten (an asked end is not).
void StartExchangeRun();

// Why the run ended; None while it goes on.
RunEnd ExchangeRunEnd();
// What the link reported when the port failed ("Failed to open port COM3", ...); else empty.
QString ExchangeRunEndDetail();

// Whether the exchanges since the run started all got a reply over a working port; a failure
// counts here also where it does not end the run.
bool ReaderAnsweredThisRun();

// The link's own account of an exchange that failed; ends the run when reader failures do.
void NoteReaderFailure(RunEnd what, const QString& detail = QString());
