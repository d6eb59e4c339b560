#pragma once

// Small statistics for the benchmark tables.

#include <QList>
#include <QString>

#include <algorithm>
#include <cmath>
#include <numeric>

inline double Percentile(QList<double> values, double fraction)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const double place = fraction * (values.size() - 1);
    const auto below = static_cast<qsizetype>(std::floor(place));
    const auto above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (place - below);
}

inline double Median(const QList<double> &values)
{
    return Percentile(values, 0.5);
}

inline double LargestMagnitude(const QList<double> &values)
{
    return std::accumulate(values.begin(), values.end(), 0.0,
        [](double largest, double v) { return std::max(largest, std::abs(v)); });
}

inline QList<double> Magnitudes(QList<double> values)
{
    std::ranges::transform(values, values.begin(), [](double v) { return std::abs(v); });
    return values;
}

inline const char *MachineNote()
{
    return "(shared, noisy machine: 2 cores; figures vary from run to run)";
}
