#include "port_open_error.h"

#include "serial_port.h"

QString DescribeOpenError(SerialLine::OpenError error, int number, const QString& devicePath) {
    switch (error) {
    case SerialLine::OpenError::None:
        return QString();
    case SerialLine::OpenError::NoDevice:
        return QStringLiteral("no such port");
    case SerialLine::OpenError::NotTerminal:
        return QStringLiteral("not a serial device");
    case SerialLine::OpenError::InUse:
        return QStringLiteral("port in use (another program holds it)");
    case SerialLine::OpenError::NoPermission: {
        const QString advice = devicePath.isEmpty() ? QString() : PermissionAdvice(devicePath);
        return advice.isEmpty() ? QStringLiteral("permission denied")
                                : QStringLiteral("permission denied: ") + advice;
    }
    case SerialLine::OpenError::Other:
        break;
    }
    // The system's own text for its error number (strerror, or FormatMessage on Windows).
    return QStringLiteral("cannot open: ") + qt_error_string(number);
}

QString DescribeLastPortOpenError() {
    return DescribeOpenError(LastPortOpenError(), LastPortOpenErrno(), LastPortOpenPath());
}
