#pragma once

// The straight line a balance is read against: the least-squares fit of y on x through the
// units' points, and the units that stand apart from it, those whose vertical distance from the
// line is more than twice the standard deviation of the residuals (with n - 2 degrees of
// freedom, as a fitted line leaves).

#include <QString>

#include <optional>
#include <vector>

struct BalancePoint
{
    double x;
    double y;
};

struct BalanceFit
{
    // y = intercept + slope * x; none, with the reason, for fewer than three points or every x
    // the same.
    struct Line
    {
        double intercept;
        double slope;
        double deviation; // of the residuals, n - 2 degrees of freedom
    };
    std::optional<Line> line;
    QString noLine;
    // Indexes of the points more than two deviations from the line, farthest first.
    std::vector<std::size_t> outliers;

    // The point's vertical distance from the line: above it positive.
    double residual(const BalancePoint &point) const
    {
        return point.y - (line->intercept + line->slope * point.x);
    }
};

BalanceFit FitBalance(const std::vector<BalancePoint> &points);
