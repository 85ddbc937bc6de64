#include "device_identity.h"

std::optional<DeviceIdentity> IdentifyLineDevice(const SerialLine&) {
    return std::nullopt;
}
