#include "string_resources.h"

QString LoadStringResource(int id) {
    switch (id) {
    case IDS_ABOUTBOX:
        return QStringLiteral("&About Tagscope...");
    default:
        return QString();
    }
}
