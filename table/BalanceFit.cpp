#include "table/BalanceFit.h"

#include <algorithm>
#include <cmath>

namespace {

// The points more than two deviations from the line, farthest first.
void findOutliers(BalanceFit &fit, const std::vector<BalancePoint> &points, double meanY)
{
    // A line through every point leaves rounding alone to stand apart: no outlier.
    const double scale = std::max(std::abs(meanY), 1.0) * 1e-9;
    if (fit.line->deviation <= scale)
        return;
    for (std::size_t at = 0; at < points.size(); ++at) {
        if (std::abs(fit.residual(points[at])) > 2 * fit.line->deviation)
            fit.outliers.push_back(at);
    }
    std::sort(fit.outliers.begin(), fit.outliers.end(), [&](std::size_t a, std::size_t b) {
        return std::abs(fit.residual(points[a])) > std::abs(fit.residual(points[b]));
    });
}

} // namespace

BalanceFit FitBalance(const std::vector<BalancePoint> &points)
{
    BalanceFit fit;
    const std::size_t n = points.size();
    if (n < 3) {
        fit.noLine = QStringLiteral("No line: it takes three units or more.");
        return fit;
    }
    // About the means, which keeps large fields from cancelling each other out.
    double meanX = 0, meanY = 0;
    for (const BalancePoint &point : points) {
        meanX += point.x;
        meanY += point.y;
    }
    meanX /= double(n);
    meanY /= double(n);
    double sxx = 0, sxy = 0;
    for (const BalancePoint &point : points) {
        sxx += (point.x - meanX) * (point.x - meanX);
        sxy += (point.x - meanX) * (point.y - meanY);
    }
    if (sxx == 0) {
        fit.noLine = QStringLiteral("No line: every unit has the same x.");
        return fit;
    }
    const double slope = sxy / sxx;
    fit.line = BalanceFit::Line{meanY - slope * meanX, slope, 0};
    double squares = 0;
    for (const BalancePoint &point : points)
        squares += fit.residual(point) * fit.residual(point);
    fit.line->deviation = std::sqrt(squares / double(n - 2));
    findOutliers(fit, points, meanY);
    return fit;
}
