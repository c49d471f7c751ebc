#pragma once

// The cells a command of the table works on, and how its messages name them: the selected cells
// in the order the view shows them, as the table's own model has them, and a refused cell as
// "Row 3, trike.wsa, Cost: …", its row numbered as the row header shows it.

#include "table/UnitTableModel.h"

#include <QList>
#include <QModelIndex>
#include <QString>

#include <functional>

class QTableView;
class UnitFilterModel;

struct TableSelection
{
    UnitTableModel &model;
    UnitFilterModel &rows;
    QTableView &view;
    // How a command tells what went wrong, and what it did.
    std::function<void(const QString &)> fail;
    std::function<void(const QString &)> say;

    QList<QModelIndex> cells() const;
    // The row the view shows a unit in, from 0.
    int shownRow(int modelRow) const;
    // The column's caption, as the header gives it whole.
    QString caption(int column) const;
    // Each refusal of the plan on a line of its own, the first 50, then how many more.
    QString refusalLines(const UnitTableModel::Plan &plan) const;
};
