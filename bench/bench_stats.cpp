/*
 * Summarises benchmark measurements: SpreadOf sorts a copy of a series for its median and
 * extremes, MonotonicSeconds stamps times, and ReportTarget prints a verdict and returns it so
 * callers can combine several.
 */
#include "bench_stats.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

Spread SpreadOf(std::vector<double> values) {
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    // An even count averages the two middle values: {1, 2, 4, 9} gives middle 2 and median (2 + 4)
    // / 2 = 3.
    const double median =
        values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    return {median, values.front(), values.back()};
}

QString FormatSpread(const Spread& spread, int decimals) {
    return QStringLiteral("median %1  min %2  max %3")
        .arg(spread.median, 0, 'f', decimals)
        .arg(spread.min, 0, 'f', decimals)
        .arg(spread.max, 0, 'f', decimals);
}

double MonotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

bool ReportTarget(const QString& what, bool met, const QString& target) {
    std::printf("  %s: %s (target %s)\n", qPrintable(what), met ? "met" : "MISSED",
                qPrintable(target));
    // Flushed at once so the verdict shows even when stdout is a buffered pipe.
    std::fflush(stdout);
    return met;
}
