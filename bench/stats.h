/*
 * Reduces a benchmark's samples to median and quartiles and formats them as one line.
 */
#pragma once

#include <QList>
#include <QString>

#include <algorithm>

// Median and spread of repeated measurements.
struct Summary
{
    double median = 0;
    double low = 0;  // first quartile
    double high = 0; // third quartile
};

inline Summary summarize(QList<double> values)
{
    std::sort(values.begin(), values.end());
    // Interpolates between sorted neighbours: for 1, 2, 4, 8 the first quartile sits at position
    // 0.75, giving 1 × 0.25 + 2 × 0.75 = 1.75. Needs at least one value.
    auto at = [&](double q) {
        const double pos = q * double(values.size() - 1);
        const qsizetype i = qsizetype(pos);
        const double frac = pos - double(i);
        return i + 1 < values.size() ? values[i] * (1 - frac) + values[i + 1] * frac : values[i];
    };
    return {at(0.5), at(0.25), at(0.75)};
}

inline QString describe(const Summary &s, const char *unit, int decimals = 1)
{
    return QStringLiteral("median %1 %4 (quartiles %2 to %3)")
        .arg(s.median, 0, 'f', decimals)
        .arg(s.low, 0, 'f', decimals)
        .arg(s.high, 0, 'f', decimals)
        .arg(QLatin1String(unit));
}
