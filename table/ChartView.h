#pragma once

// The chart's drawing: a Qt Charts view with value axes and the fitted line, and every unit's
// point painted by one item over it, ten thousand of them in a few milliseconds, where a series
// would make an item of each. The dock decides what is drawn; this draws it and reports the
// pointer.

#include "table/ChartDock.h"

#include <QColor>
#include <QGraphicsItem>
#include <QSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <functional>

namespace ChartView {

// The marks' colours, apart from each other in the light and the dark palettes alike.
struct Marks
{
    QColor point, outlier, reference, selected;
};

Marks marksFor(bool dark);
bool isDark(const QPalette &palette);

// Every unit's point, its reference's, the outliers apart and the selected rows ringed.
class Points : public QGraphicsItem
{
public:
    Points(const ChartDock &dock, QChart &chart);

    QRectF boundingRect() const override { return chart.plotArea(); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override;

    // The data's range the plot area shows.
    QRectF range;
    QSet<int> outliers, selected;
    Marks marks = marksFor(false);

    // Where a value is drawn, in the chart's coordinates.
    QPointF place(double x, double y) const;

private:
    const ChartDock &dock;
    QChart &chart;
};

class View : public QChartView
{
public:
    View(const ChartDock &dock, QWidget *parent);

    QValueAxis *xAxis;
    QValueAxis *yAxis;
    QLineSeries *fitLine;
    Points *points;
    std::function<void(QPointF)> clicked;
    std::function<QString(QPointF)> tipAt;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
};

} // namespace ChartView
