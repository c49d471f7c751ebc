#pragma once

#include <QTableView>

// A table view whose first column stays in view while the rest scroll sideways: a second view
// over the left edge shows that column alone, on the same model and selection, and scrolls up
// and down with the table. The table itself keeps the column, for the keyboard and for screen
// readers.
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

private:
    void placeFrozen();
    void showOnlyFirstColumn();

    QTableView *frozen;
};
