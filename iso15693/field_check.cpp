#include "iso15693/field_check.h"

#include "iso15693/hex_text.h"

int CheckAndAppendHexField(QString& request, int capacity, int expectedLength, const QString& value,
                           const QString& fieldName, QStringList& messages) {
    const int before = messages.size();
    const auto fail = [&](const char* message) {
        messages.append(QString::fromLatin1(message).arg(fieldName));
    };

    if (value.isEmpty())
        fail("Empty %1");
    if (expectedLength != 0) {
        if (value.size() < expectedLength)
            fail("Short %1");
        else if (value.size() > expectedLength)
            fail("Long %1");
    }

    // Only the digits before the first bad character count towards the even-length rule.
    qsizetype scanned = 0;
    while (scanned < value.size() && IsHexDigit(value.at(scanned)))
        ++scanned;
    if (scanned < value.size())
        fail("Invalid characters in %1");
    if (scanned % 2 != 0)
        fail("Enter even number of characters in %1");

    if (request.size() + value.size() > capacity)
        fail("Command too long (%1)");

    const int failed = messages.size() - before;
    if (failed == 0)
        request += value;
    return failed;
}
