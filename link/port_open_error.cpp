#include "port_open_error.h"

QString DescribeOpenError(SerialLine::OpenError error, int number) {
    switch (error) {
    case SerialLine::OpenError::None:
        return QString();
    case SerialLine::OpenError::NoDevice:
        return QStringLiteral("no such port");
    case SerialLine::OpenError::NotTerminal:
        return QStringLiteral("not a serial device");
    case SerialLine::OpenError::InUse:
        return QStringLiteral("port in use (another program holds it)");
    case SerialLine::OpenError::NoPermission:
        return QStringLiteral("permission denied (is the user in the dialout group?)");
    case SerialLine::OpenError::Other:
        break;
    }
    // The system's own text for its error number (strerror, or FormatMessage on Windows).
    return QStringLiteral("cannot open: ") + qt_error_string(number);
}
