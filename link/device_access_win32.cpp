#include "port_open_error.h"

// Windows answers "access denied" for a port another program holds, which the line reports as in
// use; it has no owner or group of a port to advise on.
QString PermissionAdvice(const QString&) {
    return QString();
}
