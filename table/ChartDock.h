#pragma once

// "View" › "Chart": the units shown by the table's filter as a scatter of any two number columns,
// fields or computed, with the least-squares line through them, the units that stand apart from
// it drawn apart and listed, and, with a reference folder, each unit's reference point drawn
// hollow and joined to its own, so that a balance pass's shift is seen. A click on a point, or
// Return on a listed unit, selects its row; the selected rows' points are drawn selected. The
// chart follows every change of the table once the events of the change are handled.

#include "table/BalanceFit.h"

#include <QDockWidget>

#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QTableView;
class UnitFilterModel;
class UnitTableModel;

namespace ChartView {
class View;
}

class ChartDock : public QDockWidget
{
    Q_OBJECT

public:
    ChartDock(UnitTableModel &model, UnitFilterModel &rows, QTableView &table, QWidget *parent);
    ~ChartDock() override;

    // One unit's point: its row in the model, its values and its reference's, when it has one.
    struct Point
    {
        int row;
        double x, y;
        std::optional<BalancePoint> reference;
    };
    // The model's columns charted, x then y; a column that is not a number column is refused.
    bool setColumns(int x, int y);
    int xColumn() const;
    int yColumn() const;
    const std::vector<Point> &points() const { return shown; }
    const BalanceFit &fit() const { return line; }
    // Where the point of the model's row is drawn, in the chart's coordinates: its own or
    // its reference's; none when the row has no such point.
    std::optional<QPointF> positionOf(int row, bool reference = false) const;
    // The model's row of the point drawn nearest, within a few pixels; -1 for none.
    int rowAt(const QPointF &position) const;
    // The point's tooltip: the unit and both values.
    QString pointText(const Point &point) const;
    QWidget *chartWidget() const;

    // Draws the chart now, from the table as it is; done on its own after every change.
    void refresh();
    // Writes the chart as a picture, SVG for a name ending in .svg and PNG otherwise; throws
    // RecordError naming the file when it cannot be written.
    void saveChart(const QString &path) const;

signals:
    // The chart was drawn again.
    void refreshed();
    // "Save Chart As…" was chosen.
    void saveRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void layOut();
    void followChanges();
    void scheduleRefresh();
    void fillColumnChoices();
    void collectPoints();
    void showFit();
    void placeAxes();
    QStringList listOutliers(const std::vector<BalancePoint> &values);
    void describe(const QStringList &outliers);
    QString unitName(int row) const;
    void selectRow(int row);
    void noteSelection();

    UnitTableModel &model;
    UnitFilterModel &rows;
    QTableView &table;
    QComboBox *xChoice;
    QComboBox *yChoice;
    ChartView::View *view;
    QLabel *note;
    QListWidget *outlierList;
    std::vector<Point> shown;
    BalanceFit line;
    bool pending = false;
};
