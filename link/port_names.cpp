#include "port_names.h"

#include <QRegularExpression>

namespace {

// The highest port number any system gives a COM port.
constexpr int kHighestPortNumber = 255;

} // namespace

std::optional<int> PortNumberOf(const QString& portName) {
    static const QRegularExpression kPortPattern(
        QStringLiteral(R"(^(?:\\\\\.\\)?COM(0|[1-9][0-9]{0,2})$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = kPortPattern.match(portName);
    if (!match.hasMatch())
        return std::nullopt;
    const int number = match.captured(1).toInt();
    if (number > kHighestPortNumber)
        return std::nullopt;
    return number;
}
