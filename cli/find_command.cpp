#include "find_command.h"

#include "finder/search_cycle.h"
#include "iso15693/iso15693_request.h"
#include "log/log_line_format.h"
#include "messages.h"
#include "stop_signal.h"

#include <QJsonArray>
#include <QMap>
#include <QTime>

#include <chrono>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;

// Longer searches run without a limit, until Ctrl-C.
constexpr double kLongestSearchSeconds = 366 * 24 * 3600.0;

const QString kProtocolNames[kSearchProtocolCount] = {
    QStringLiteral("15693"), QStringLiteral("14443A"), QStringLiteral("14443B")};

QString NameOf(SearchProtocol protocol) {
    for (int index = 0; index < kSearchProtocolCount; ++index) {
        if (kSearchOrder[index] == protocol)
            return kProtocolNames[index];
    }
    return QString();
}

std::optional<SearchSelection> SelectionOf(const QString& list, QString* error) {
    SearchSelection selection{false, false, false};
    for (const QString& name : list.split(QLatin1Char(','))) {
        int found = -1;
        for (int index = 0; index < kSearchProtocolCount; ++index) {
            if (name.compare(kProtocolNames[index], Qt::CaseInsensitive) == 0)
                found = index;
        }
        if (found < 0) {
            *error =
                QStringLiteral("--protocols takes 15693, 14443a and 14443b, not '%1'").arg(name);
            return std::nullopt;
        }
        selection[found] = true;
    }
    return selection;
}

struct FindLimits {
    std::optional<int> ticks;
    std::optional<Clock::duration> duration;
};

std::optional<FindLimits> LimitsOf(const Invocation& invocation, QString* error) {
    FindLimits limits;
    if (invocation.Has("ticks") && invocation.Has("seconds")) {
        *error = QStringLiteral("give --ticks or --seconds, not both");
        return std::nullopt;
    }
    bool ok = false;
    if (invocation.Has("ticks")) {
        const int ticks = invocation.Value("ticks").toInt(&ok);
        if (!ok || ticks < 1) {
            *error = QStringLiteral("--ticks takes a whole number from 1");
            return std::nullopt;
        }
        limits.ticks = ticks;
    }
    if (invocation.Has("seconds")) {
        const double seconds = invocation.Value("seconds").toDouble(&ok);
        if (!ok || !(seconds > 0) || seconds > kLongestSearchSeconds) {
            *error = QStringLiteral("--seconds takes a number of seconds above 0, up to a year");
            return std::nullopt;
        }
        limits.duration =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    }
    return limits;
}

// Prints what one tick found: every protocol's IDs, or the tags that entered and left since
// the last tick.
class TickPrinter {
public:
    TickPrinter(const ResultOutput& out, bool changesOnly) : m_out(out), m_changes(changesOnly) {}

    void Print(int tick, const QString& time, const SearchStepResult& step) {
        const QString protocol = NameOf(step.protocol);
        if (!m_changes) {
            const QStringList& ids = step.ids.Ids();
            QStringList text{time, QString::number(tick), protocol};
            text += ids;
            m_out.Result(text.join(QLatin1Char(' ')),
                         Fields(tick, time)
                             .Add(QStringLiteral("protocol"), protocol)
                             .Add(QStringLiteral("ids"), QJsonArray::fromStringList(ids)));
            return;
        }
        QStringList& present = m_present[protocol];
        const QStringList& now = step.ids.Ids();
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

private:
    static JsonFields Fields(int tick, const QString& time) {
        return JsonFields().Add(QStringLiteral("time"), time).Add(QStringLiteral("tick"), tick);
    }

    void Change(int tick, const QString& time, const QString& event, const QString& protocol,
                const QString& id) {
        m_out.Result(
            QStringList{time, QString::number(tick), event, protocol, id}.join(QLatin1Char(' ')),
            Fields(tick, time)
                .Add(QStringLiteral("event"), event)
                .Add(QStringLiteral("protocol"), protocol)
                .Add(QStringLiteral("id"), id));
    }

    const ResultOutput& m_out;
    bool m_changes;
    QMap<QString, QStringList> m_present;
};

} // namespace

ExitStatus RunFind(const CommandContext& context) {
    const Invocation& invocation = context.invocation;
    QString error;
    std::optional<SearchSelection> selection = SearchSelection{true, true, true};
    if (invocation.Has("protocols"))
        selection = SelectionOf(invocation.Value("protocols"), &error);
    if (!selection)
        return UsageError(error);
    const std::optional<FindLimits> limits = LimitsOf(invocation, &error);
    if (!limits)
        return UsageError(error);
    if (const ExitStatus connected = context.ConnectReader(); connected != ExitStatus::Ok)
        return connected;

    if (!CatchStopSignals())
        PrintMessage(QStringLiteral("Ctrl-C will end the search at once, not between exchanges"));
    // The power the "15693" page's last Set Protocol would have left for the search's step.
    g_iso15693Request.halfPower = invocation.Has("half-power") ? 1 : 0;
    TickPrinter printer(context.out, invocation.Has("changes"));
    bool stepFailed = false;

    StartTagSearch();
    const auto period = std::chrono::milliseconds(kTagSearchPeriodMs);
    Clock::time_point first;
    Clock::time_point next = Clock::now();
    for (int tick = 1; !limits->ticks || tick <= *limits->ticks; ++tick) {
        SleepUnlessStopped(next);
        if (StopRequested())
            break;
        const Clock::time_point start = Clock::now();
        if (tick == 1)
            first = start;
        else if (limits->duration && start - first >= *limits->duration)
            break;
        next = start + period;
        const QString time = FormatTimeStamp(QTime::currentTime());

        std::vector<SearchStepResult> results;
        RunSearchTick(*selection, nullptr, [&results](const SearchStepResult& result) {
            results.push_back(result);
            // Stopped inside this step: the tick goes no further.
            if (StopRequested())
                StopTagSearch();
        });
        // A tick cut short by a stop has replies missing: none of it is shown.
        if (StopRequested())
            break;
        for (const SearchStepResult& result : results) {
            if (result.status != 0) {
                stepFailed = true;
                continue;
            }
            printer.Print(tick, time, result);
        }
    }
    StopTagSearch();
    return stepFailed ? context.StatusOfErrors() : ExitStatus::Ok;
}
