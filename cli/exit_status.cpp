#include "exit_status.h"

#include "iso15693/request_composition.h"
#include "link/reader_link.h"
#include "link/serial_port.h"

#include <algorithm>

ExitStatus StatusOfReportedErrors(const QStringList& errors) {
    const bool portFailed = std::any_of(errors.cbegin(), errors.cend(), [](const QString& text) {
        return text == QLatin1String(kSelectSerialPort) ||
               text.startsWith(QLatin1String(kFailedToOpenPort));
    });
    if (portFailed)
        return ExitStatus::NoReader;
    const bool refused = std::any_of(errors.cbegin(), errors.cend(), [](const QString& text) {
        return text == QLatin1String(kSendAborted) ||
               text.startsWith(QLatin1String(kOutputBufferOverflow));
    });
    return refused ? ExitStatus::Usage : ExitStatus::Failed;
}

ExitStatus Worse(ExitStatus a, ExitStatus b) {
    // Any failure outranks success; among failures, the one that says more about the cause.
    constexpr auto rank = [](ExitStatus status) {
        switch (status) {
        case ExitStatus::Ok:
            return 0;
        case ExitStatus::Failed:
            return 1;
        case ExitStatus::Usage:
            return 2;
        case ExitStatus::NoReader:
            return 3;
        // Results not delivered leave a script with nothing it can trust, whatever else failed.
        case ExitStatus::Output:
            return 4;
        }
        return 0;
    };
    return rank(a) >= rank(b) ? a : b;
}
