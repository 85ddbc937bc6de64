#pragma once

#include "iso15693/system_info_decoder.h"

// ReadSystemInfoReply with the UID check: a mismatch goes to ReportError and gives nothing.
std::optional<SystemInfoResult> DecodeSystemInfo(const QString& reply, const QString& pageUid,
                                                 int addressed);
