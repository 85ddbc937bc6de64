#include "device_identity.h"

std::optional<DeviceIdentity> IdentifyLineDevice(const SerialLine&) {
    return std::nullopt;
}

QString StableNameAt(const QString&) {
    return QString();
}
