#pragma once

#include <QByteArrayView>
#include <QString>

// A result that cannot be delivered is an error, never a quiet success: every write of results
// (stdout, --out, --log) is checked, the first that fails is kept, and the program ends with the
// output status (exit_status.h) and a message naming what could not be written.

// Writes bytes to stdout and flushes them; false, with the failure noted, when they could not be
// written whole.
bool WriteToStdout(QByteArrayView bytes);

// Notes that an output could not be written: what it is ("stdout", "the log file x.log", a path)
// and why. Only the first failure is kept: it is the one that says what happened.
void NoteOutputFailure(const QString& what, const QString& why);
// The same with the system's error number for why.
void NoteOutputFailure(const QString& what, int error);

bool OutputFailed();
// "cannot write stdout: No space left on device"; empty while nothing failed.
QString OutputFailureMessage();

// Flushes stdout at the end of the program, noting a failure: a result still buffered is a result
// not delivered.
void FlushOutputAtEnd();

// A standard descriptor (0, 1, 2) that is closed when the program starts is opened on the null
// device before anything else, so that no file the program opens can take its number and receive
// its results. Opened so that its use fails (stdin for writing, stdout and stderr for reading), as
// the closed descriptor would: results meant for a closed stdout are an output that failed.
void TakeClosedStandardDescriptors();
