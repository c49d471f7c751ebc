#pragma once

#include <QTableView>

// A table view whose first column stays in view while the rest scroll sideways: a second view
// over the left edge shows that column alone, on the same model and selection, and scrolls up
// and down with the table. The table itself keeps the column, for the keyboard and for screen
// readers. Sideways it scrolls column by column, each stopping with its left edge at the file
// names' right edge, so that no column stands half under them looking empty.
class FrozenTableView : public QTableView
{
    Q_OBJECT

public:
    explicit FrozenTableView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    QTableView *frozenColumn() const { return frozen; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void updateGeometries() override;

private:
    void placeFrozen();
    void showOnlyFirstColumn();
    // The scroll positions that put a shown column's left edge at the file names' right edge.
    QList<int> columnStops() const;
    void snapSideways(int value);

    QTableView *frozen;
    int sideways = 0;
    bool snapping = false;
};
