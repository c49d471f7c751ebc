/*
 * Turns the cells selected in the view into indexes of the table's own model, and names refused
 * cells by the row number and caption the user sees.
 */
#include "table/TableSelection.h"

#include "record/Problems.h"
#include "table/UnitFilterModel.h"

#include <QFileInfo>
#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>

QList<QModelIndex> TableSelection::cells() const
{
    QModelIndexList shown = view.selectionModel()->selectedIndexes();
    // Sorted while the indexes are still the view's: selectedIndexes() promises no order, and
    // after the mapping the rows would be numbered as the model has them.
    std::sort(shown.begin(), shown.end(), [](const QModelIndex &a, const QModelIndex &b) {
        return a.row() != b.row() ? a.row() < b.row() : a.column() < b.column();
    });
    QList<QModelIndex> cells;
    cells.reserve(shown.size());
    for (const QModelIndex &index : shown)
        cells << rows.mapToSource(index);
    return cells;
}

int TableSelection::shownRow(int modelRow) const
{
    // -1 when a filter hides the unit, since its index then maps to an invalid one.
    return rows.mapFromSource(model.index(modelRow, 0)).row();
}

QString TableSelection::caption(int column) const
{
    return model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

QString TableSelection::refusalLines(const UnitTableModel::Plan &plan) const
{
    Problems lines;
    for (const UnitTableModel::Plan::Refusal &refusal : plan.refusals) {
        // Numbered as the row header numbers the rows.
        lines.add(QStringLiteral("Row %1, %2, %3: %4")
                      .arg(rows.headerData(shownRow(refusal.row), Qt::Vertical).toString(),
                           QFileInfo(model.path(refusal.row)).fileName(),
                           caption(refusal.column),
                           refusal.sentence));
    }
    return lines.lines().join(QLatin1Char('\n'));
}
