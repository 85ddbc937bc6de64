#include "iso15693/system_info_report.h"

#include "log/traffic_log.h"

std::optional<SystemInfoResult> DecodeSystemInfo(const QString& reply, const QString& pageUid,
                                                 int addressed) {
    const std::optional<SystemInfoResult> info = ReadSystemInfoReply(reply);
    if (!info)
        return std::nullopt;
    const QString mismatch = SystemInfoUidMismatch(*info, pageUid, addressed);
    if (!mismatch.isEmpty()) {
        ReportError(mismatch);
        return std::nullopt;
    }
    return info;
}
