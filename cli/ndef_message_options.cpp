#include "ndef_message_options.h"

#include "iso15693/ndef_message.h"
#include "iso15693/ndef_records.h"
#include "iso15693/type5_area.h"

#include <QFile>

namespace {

constexpr int kMaxLanguage = 63;

std::optional<QByteArray> ReadInput(const QString& path, QString* error) {
    QFile file(path);
    const bool opened = path == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                   : file.open(QIODevice::ReadOnly);
    if (!opened) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return bytes;
}

bool IsLanguageCode(const QString& code) {
    if (code.isEmpty() || code.size() > kMaxLanguage)
        return false;
    for (const QChar c : code) {
        if (c.unicode() < 0x21 || c.unicode() > 0x7E)
            return false;
    }
    return true;
}

} // namespace

std::optional<QByteArray> MessageOfOptions(const Invocation& invocation, QString* error) {
    const auto fail = [error](const QString& why) -> std::optional<QByteArray> {
        *error = why;
        return std::nullopt;
    };
    const int kinds = int(invocation.Has("uri")) + int(invocation.Has("text")) +
                      int(invocation.Has("mime")) + int(invocation.Has("message"));
    if (kinds != 1)
        return fail(QStringLiteral("give one of --uri, --text, --mime with --data, --message"));
    if (invocation.Has("lang") && !invocation.Has("text"))
        return fail(QStringLiteral("--lang goes with --text"));
    if (invocation.Has("data") != invocation.Has("mime"))
        return fail(QStringLiteral("--mime and --data go together"));

    QByteArray message;
    if (invocation.Has("uri")) {
        const QString uri = invocation.Value("uri");
        if (uri.isEmpty())
            return fail(QStringLiteral("--uri needs a URI"));
        message = BuildNdefMessage({UriRecord(uri)});
    } else if (invocation.Has("text")) {
        const QString language =
            invocation.Has("lang") ? invocation.Value("lang") : QStringLiteral("en");
        if (!IsLanguageCode(language))
            return fail(QStringLiteral("--lang takes a language code of 1 to %1 ASCII "
                                       "characters, such as en or de-CH")
                            .arg(kMaxLanguage));
        message = BuildNdefMessage({TextRecord(language, invocation.Value("text"))});
    } else if (invocation.Has("mime")) {
        const QByteArray type = invocation.Value("mime").toLatin1();
        if (type.isEmpty() || type.size() > 0xFF || !type.contains('/') ||
            invocation.Value("mime") != QString::fromLatin1(type))
            return fail(QStringLiteral("--mime takes a media type such as text/plain"));
        const std::optional<QByteArray> data = ReadInput(invocation.Value("data"), error);
        if (!data)
            return std::nullopt;
        message = BuildNdefMessage({MimeRecord(type, *data)});
    } else {
        const std::optional<QByteArray> data = ReadInput(invocation.Value("message"), error);
        if (!data)
            return std::nullopt;
        QString why;
        if (!ParseNdefMessage(*data, &why))
            return fail(QStringLiteral("%1 holds no NDEF message: %2")
                            .arg(invocation.Value("message"), why));
        message = *data;
    }
    if (message.size() > kMaxNdefMessage)
        return fail(QStringLiteral("the message of %1 bytes is longer than an NDEF TLV holds "
                                   "(%2 bytes)")
                        .arg(message.size())
                        .arg(kMaxNdefMessage));
    return message;
}
