#include "find_command.h"

#include "finder/search_cycle.h"
#include "iso15693/iso15693_request.h"
#include "link/exchange_run.h"
#include "log/log_line_format.h"
#include "messages.h"
#include "output_failure.h"
#include "reader_loss.h"
#include "search_deadline.h"
#include "search_output.h"
#include "stop_signal.h"

#include <QTime>

#include <chrono>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;

// Longer searches run without a limit, until Ctrl-C.
constexpr double kLongestSearchSeconds = 366 * 24 * 3600.0;

std::optional<SearchSelection> SelectionOf(const QString& list, QString* error) {
    SearchSelection selection{false, false, false};
    for (const QString& name : list.split(QLatin1Char(','))) {
        int found = -1;
        for (int index = 0; index < kSearchProtocolCount; ++index) {
            if (name.compare(SearchProtocolName(index), Qt::CaseInsensitive) == 0)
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
    SearchOutput output(context.out, invocation.Has("changes"));

    // Whether the reader answered the last tick that ended; before the first, every exchange.
    bool answering = true;
    int ticksEnded = 0;
    QString lossMessage;

    StartTagSearch();
    const SearchDeadline deadline(limits->duration);
    const auto period = std::chrono::milliseconds(kTagSearchPeriodMs);
    Clock::time_point next = Clock::now();
    for (int tick = 1; !limits->ticks || tick <= *limits->ticks; ++tick) {
        SleepUnlessStopped(next);
        // A search whose results cannot be written has no reason to go on.
        if (StopRequested() || OutputFailed())
            break;
        next = Clock::now() + period;
        const QString time = FormatTimeStamp(QTime::currentTime());

        // Each tick tries the reader afresh: one that stopped answering may be back.
        StartExchangeRun();
        std::vector<SearchStepResult> results;
        const bool allSent =
            RunSearchTick(*selection, nullptr, [&results](const SearchStepResult& result) {
                results.push_back(result);
                // Stopped inside this step: the tick goes no further.
                if (StopRequested())
                    StopTagSearch();
            });
        // A tick cut short by the end has replies missing: it shows nothing and counts for
        // nothing, unless no tick ended before it.
        if (StopRequested()) {
            if (ticksEnded == 0)
                answering = ReaderAnsweredThisRun();
            break;
        }
        ++ticksEnded;
        // A tick in which any exchange failed says nothing about the field: no IDs, no tag left.
        if (!allSent || !ReaderAnsweredThisRun()) {
            lossMessage = ReaderLost() ? ReaderLossMessage()
                                       : QStringLiteral("a search step could not be sent");
            if (answering)
                output.ReaderLost(tick, time, lossMessage);
            answering = false;
            continue;
        }
        if (!answering)
            output.ReaderBack(tick, time);
        answering = true;
        for (const SearchStepResult& result : results)
            output.Step(tick, time, result);
    }
    StopTagSearch();
    if (answering)
        return ExitStatus::Ok;
    TellReaderLoss(lossMessage);
    return ExitStatus::NoReader;
}
