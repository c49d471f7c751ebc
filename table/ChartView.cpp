#include "table/ChartView.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace ChartView {

Marks marksFor(bool dark)
{
    if (dark)
        return {QColor(110, 180, 240),
                QColor(255, 120, 100),
                QColor(200, 200, 200),
                QColor(255, 220, 0)};
    return {QColor(30, 100, 180), QColor(210, 40, 30), QColor(90, 90, 90), QColor(0, 0, 0)};
}

bool isDark(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

Points::Points(const ChartDock &dock, QChart &chart)
    : QGraphicsItem(&chart)
    , dock(dock)
    , chart(chart)
{
    setZValue(10);
}

QPointF Points::place(double x, double y) const
{
    const QRectF plot = chart.plotArea();
    return {plot.left() + (x - range.left()) / range.width() * plot.width(),
            plot.bottom() - (y - range.top()) / range.height() * plot.height()};
}

void Points::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setClipRect(chart.plotArea());
    painter->setRenderHint(QPainter::Antialiasing);
    const std::vector<ChartDock::Point> &points = dock.points();
    // The shift of each unit from its reference first, then the hollow reference points.
    painter->setPen(QPen(marks.reference, 1));
    for (const ChartDock::Point &point : points) {
        if (point.reference)
            painter->drawLine(place(point.reference->x, point.reference->y),
                              place(point.x, point.y));
    }
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(marks.reference, 1.5));
    for (const ChartDock::Point &point : points) {
        if (point.reference)
            painter->drawEllipse(place(point.reference->x, point.reference->y), 4.5, 4.5);
    }
    painter->setPen(Qt::NoPen);
    for (const ChartDock::Point &point : points) {
        if (outliers.contains(point.row) || selected.contains(point.row))
            continue;
        painter->setBrush(marks.point);
        painter->drawEllipse(place(point.x, point.y), 4, 4);
    }
    for (const ChartDock::Point &point : points) {
        if (!outliers.contains(point.row) || selected.contains(point.row))
            continue;
        painter->setBrush(marks.outlier);
        painter->drawRect(QRectF(place(point.x, point.y) - QPointF(4.5, 4.5), QSizeF(9, 9)));
    }
    for (const ChartDock::Point &point : points) {
        if (!selected.contains(point.row))
            continue;
        painter->setPen(QPen(marks.selected, 2.5));
        painter->setBrush(outliers.contains(point.row) ? marks.outlier : marks.point);
        painter->drawEllipse(place(point.x, point.y), 6.5, 6.5);
    }
}

View::View(const ChartDock &dock, QWidget *parent)
    : QChartView(new QChart, parent) // a chart given here, so that none is made to be given up
    , xAxis(new QValueAxis)
    , yAxis(new QValueAxis)
    , fitLine(new QLineSeries)
{
    QChart *chart = this->chart();
    chart->legend()->hide();
    chart->addSeries(fitLine);
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    fitLine->attachAxis(xAxis);
    fitLine->attachAxis(yAxis);
    points = new Points(dock, *chart);
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame); // the view's points are the picture's
    setMinimumSize(320, 240);
}

void View::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && clicked)
        clicked(event->position());
    QChartView::mousePressEvent(event);
}

bool View::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && tipAt) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString tip = tipAt(help->pos());
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    return QChartView::viewportEvent(event);
}

} // namespace ChartView
