#include "search_output.h"

#include "maker_output.h"
#include "messages.h"

#include <QJsonArray>

namespace {

QString NameOf(SearchProtocol protocol) {
    for (int index = 0; index < kSearchProtocolCount; ++index) {
        if (kSearchOrder[index] == protocol)
            return SearchProtocolName(index);
    }
    return QString();
}

bool IsIso15693(const QString& protocol) {
    return protocol == NameOf(SearchProtocol::Iso15693);
}

JsonFields TickFields(int tick, const QString& time) {
    return JsonFields().Add(QStringLiteral("time"), time).Add(QStringLiteral("tick"), tick);
}

} // namespace

QString SearchProtocolName(int index) {
    static const QString names[kSearchProtocolCount] = {
        QStringLiteral("15693"), QStringLiteral("14443A"), QStringLiteral("14443B")};
    return names[index];
}

void SearchOutput::Step(int tick, const QString& time, const SearchStepResult& step) {
    const QString protocol = NameOf(step.protocol);
    const QStringList& now = step.ids.Ids();
    if (!m_changes) {
        QStringList text{time, QString::number(tick), protocol};
        text += now;
        // The text keeps the IDs alone, word by word, for scripts; the makers come in JSON and
        // in the --changes lines.
        JsonFields json = TickFields(tick, time);
        json.Add(QStringLiteral("protocol"), protocol)
            .Add(QStringLiteral("ids"), QJsonArray::fromStringList(now));
        if (IsIso15693(protocol)) {
            QJsonArray tags;
            for (const QString& id : now)
                tags.append(TagWithMaker(id));
            json.Add(QStringLiteral("tags"), tags);
        }
        m_out.Result(text.join(QLatin1Char(' ')), json);
        return;
    }
    QStringList& present = m_present[protocol];
    for (const QString& id : now) {
        if (!present.contains(id))
            Change(tick, time, QStringLiteral("enter"), protocol, id);
    }
    for (const QString& id : present) {
        if (!now.contains(id))
            Change(tick, time, QStringLiteral("leave"), protocol, id);
    }
    present = now;
    present.removeDuplicates();
}

void SearchOutput::ReaderLost(int tick, const QString& time, const QString& error) {
    // For a person the results stay on stdout and what became of the reader goes to stderr; a
    // script reading JSON gets both in order on stdout.
    if (m_out.Json())
        m_out.Raw(TickFields(tick, time)
                      .Add(QStringLiteral("event"), QStringLiteral("reader-lost"))
                      .Add(QStringLiteral("error"), error)
                      .Compact());
    else
        PrintMessage(QStringLiteral("%1 tick %2: %3").arg(time).arg(tick).arg(error));
}

void SearchOutput::ReaderBack(int tick, const QString& time) {
    if (m_out.Json())
        m_out.Raw(TickFields(tick, time)
                      .Add(QStringLiteral("event"), QStringLiteral("reader-back"))
                      .Compact());
    else
        PrintMessage(QStringLiteral("%1 tick %2: the reader answers again").arg(time).arg(tick));
}

void SearchOutput::Change(int tick, const QString& time, const QString& event,
                          const QString& protocol, const QString& id) {
    QStringList text{time, QString::number(tick), event, protocol, id};
    JsonFields json = TickFields(tick, time);
    json.Add(QStringLiteral("event"), event)
        .Add(QStringLiteral("protocol"), protocol)
        .Add(QStringLiteral("id"), id);
    if (IsIso15693(protocol)) {
        text << MakerText(id);
        AddMakerFields(json, id);
    }
    m_out.Result(text.join(QLatin1Char(' ')), json);
}
