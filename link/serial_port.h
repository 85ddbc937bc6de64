#pragma once

#include "serial_line.h"

#include <QString>

#include <functional>

// What OpenPort reports when it cannot open the port; the second is followed by the port's name.
inline constexpr char kSelectSerialPort[] = "Select serial port";
inline constexpr char kFailedToOpenPort[] = "Failed to open port ";

// The device name of the reader's port: "COM1" at start.
extern QString g_portName;
// The port last opened; meaningful only while g_portOpen is 1.
extern SerialLine g_portHandle;
// 1 while g_portHandle is open and configured.
extern int g_portOpen;

// The open port, opened on demand with the line settings and the command time-outs; null when
// it cannot be opened (the reason has been reported). An open port is returned as it is.
SerialLine* OpenPort();

// Opens the named port for a probe with the line settings and the probe read time-outs.
// Returns 0 on success (g_portOpen is then 1), 1 on failure. Logs nothing.
int OpenProbePort(const QString& name);

// Why the last open by OpenPort or OpenProbePort failed; None after one that succeeded. A name
// that leads nowhere fails as NoDevice.
SerialLine::OpenError LastPortOpenError();
// The errno behind an OpenError::Other.
int LastPortOpenErrno();
// Where the name of the last open led (a device path); empty when it led nowhere.
QString LastPortOpenPath();

// Closes the port; the next command opens it again.
void ClosePort();

// Binds the port of name to the device the open probe port reached, so that later opens of the
// name reach that device or fail. Discovery and the manual selection call it when the reader
// answered.
void BindFoundPort(const QString& name);
// Lets the port of name lead where the name leads again, for a new search.
void ForgetFoundPort(const QString& name);

// Told when OpenPort fails on a port bound to the device found on it because that device is gone
// or the name now leads to another one: only a new selection of the port can help then. The
// window enables its port entry. Null: nobody is told.
void SetFoundDeviceLostHandler(std::function<void(const QString& portName)> handler);
