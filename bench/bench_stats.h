#pragma once

#include <QString>

#include <vector>

// Median, smallest and largest of a series of measurements.
struct Spread {
    double median = 0;
    double min = 0;
    double max = 0;
};

// An empty series gives zeros.
Spread SpreadOf(std::vector<double> values);

// "median 1.004  min 1.002  max 1.010", each with the given number of decimals.
QString FormatSpread(const Spread& spread, int decimals);

// CLOCK_MONOTONIC in seconds: comparable between processes of the same machine.
double MonotonicSeconds();

// Prints one verdict line and tells whether the target was met.
bool ReportTarget(const QString& what, bool met, const QString& target);
