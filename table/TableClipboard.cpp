/*
 * Moves cell values between the table and the system clipboard's text. Copying turns the selected
 * view cells into model rows and columns and writes them as one block. Pasting parses the text,
 * gathers the wanted changes and the misplaced file names in a Pasted, and has the model plan
 * them; the model is changed in one step, and only when the plan holds no refusal. View and model
 * row numbers differ under a filter or a sort, so indexes go through mapToSource() before they
 * reach the model.
 */
#include "table/TableClipboard.h"

#include "batch/Csv.h"
#include "record/QuotedText.h"
#include "table/CellText.h"
#include "table/UnitFilterModel.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>

TableClipboard::TableClipboard(TableSelection selection)
    : selection(std::move(selection))
{
}

void TableClipboard::copy()
{
    const QModelIndexList shown = selection.view.selectionModel()->selectedIndexes();
    if (shown.isEmpty())
        return;
    // The copy is a full rectangle of the rows and columns touched, not just the selected cells:
    // with row 1, column 1 and row 3, column 2 selected, two rows by two columns are copied, and
    // the message says 4 cells.
    QList<int> viewRows, columns;
    for (const QModelIndex &index : shown) {
        if (!viewRows.contains(index.row()))
            viewRows << index.row();
        if (!columns.contains(index.column()))
            columns << index.column();
    }
    // The selection lists its indexes in no promised order. Sorted view rows give the text the
    // order seen on screen.
    std::sort(viewRows.begin(), viewRows.end());
    std::sort(columns.begin(), columns.end());
    // Whole columns carry their captions, as a sheet's first row.
    const bool wholeColumns = std::all_of(columns.begin(), columns.end(), [this](int column) {
        return selection.view.selectionModel()->isColumnSelected(column);
    });
    QList<int> rowList;
    for (const int row : viewRows)
        rowList << selection.rows.mapToSource(selection.rows.index(row, 0)).row();
    const QByteArray text = TabText(selection.model, rowList, columns, wholeColumns);
    QGuiApplication::clipboard()->setText(QString::fromUtf8(text));
    selection.say(QStringLiteral("Copied %1.")
                      .arg(Counted(rowList.size() * columns.size(), "cell", "cells")));
}

bool TableClipboard::pasteText(const QString &text)
{
    const QList<QStringList> block = ReadPastedCells(text);
    if (block.isEmpty())
        return false;
    // The width of the first row stands for the whole block in pasteBlock(), both for the captions
    // and for the fit, so uneven rows must be turned away before it.
    for (const QStringList &line : block) {
        if (line.size() != block.first().size()) {
            selection.fail(QStringLiteral("Nothing was pasted: the text's rows have %1 and %2 "
                                          "cells, and a block must be even.")
                               .arg(block.first().size())
                               .arg(line.size()));
            return false;
        }
    }
    Pasted pasted;
    if (block.size() == 1 && block.first().size() == 1) {
        // A single value fills the cells selected, while a larger block starts at the current cell
        // and ignores the selection's extent.
        for (const QModelIndex &cell : selection.cells())
            pasteInto(cell, block[0][0], pasted);
    } else if (!pasteBlock(block, pasted)) {
        return false;
    }
    UnitTableModel::Plan plan = selection.model.plan(pasted.changes);
    // A misplaced file name counts as a refusal like a bad value, so one of them stops the whole
    // paste before apply().
    plan.refusals += pasted.misplaced;
    if (!plan.refusals.isEmpty()) {
        selection.fail(QStringLiteral("Nothing was pasted: %1.\n%2")
                           .arg(Counted(plan.refusals.size(),
                                        "cell refuses its value",
                                        "cells refuse their values"),
                                selection.refusalLines(plan)));
        return false;
    }
    selection.model.apply(
        plan, QStringLiteral("Paste %1").arg(Counted(plan.cells.size(), "cell", "cells")));
    // Counts the values asked for, without the file names that were merely checked: a block of 2
    // rows with a file name and 2 values each says 4 cells.
    selection.say(
        QStringLiteral("Pasted into %1.").arg(Counted(pasted.changes.size(), "cell", "cells")));
    return true;
}

// The cell must be an index of the unit model, not of the filtered rows, as its row goes straight
// to the model. Nothing is changed here; the value is only added to one of the two lists.
void TableClipboard::pasteInto(const QModelIndex &cell, const QString &value, Pasted &pasted) const
{
    if (cell.column() != UnitTableModel::FileColumn) {
        pasted.changes.append({cell.row(), cell.column(), FieldChange::Set, value});
        return;
    }
    // A file name that is not the row's own says the block is out of place: it would give one
    // unit's values to another. Checked, never written.
    const QString &path = selection.model.path(cell.row());
    // Either the whole path or the bare file name passes, and case counts.
    if (value != path && value != QFileInfo(path).fileName())
        pasted.misplaced.append({cell.row(),
                                 UnitTableModel::FileColumn,
                                 QStringLiteral("the pasted %1 is not this row's file, %2.")
                                     .arg(QuotedPath(value), QuotedPath(path))});
}

bool TableClipboard::pasteBlock(QList<QStringList> block, Pasted &pasted) const
{
    const QModelIndex current = selection.view.currentIndex();
    if (!current.isValid())
        return false;
    // A copied block's captions are no values.
    QStringList captions;
    // The captions expected are those of the columns the block would cover from the current cell.
    // The whole first row must equal them to be dropped; a row that matches in part is pasted as
    // values.
    for (int c = 0; c < block.first().size(); ++c) {
        const int column = current.column() + c;
        captions << (column == UnitTableModel::FileColumn ? QStringLiteral("file")
                                                          : selection.caption(column));
    }
    if (block.first() == captions)
        block.removeFirst();
    // The current row and column count as free: in a table of 10 rows, with the current row at
    // index 7, 3 rows are left, and the message calls it row 8.
    const int rowsLeft = selection.rows.rowCount() - current.row();
    const int columnsLeft = selection.rows.columnCount() - current.column();
    if (block.size() > rowsLeft || block.first().size() > columnsLeft) {
        selection.fail(
            QStringLiteral("Nothing was pasted: the block of %1 and %2 does not fit at "
                           "row %3, where the table has %4 and %5 to the right.")
                .arg(Counted(block.size(), "row", "rows"),
                     Counted(block.first().size(), "column", "columns"))
                .arg(current.row() + 1)
                .arg(Counted(rowsLeft, "row", "rows"), Counted(columnsLeft, "column", "columns")));
        return false;
    }
    // Rows are counted as shown, so a block skips the rows a filter hides. As the loop only
    // gathers changes, no row can move or vanish between two cells.
    for (int r = 0; r < block.size(); ++r) {
        for (int c = 0; c < block[r].size(); ++c)
            pasteInto(selection.rows.mapToSource(
                          selection.rows.index(current.row() + r, current.column() + c)),
                      block[r][c],
                      pasted);
    }
    return true;
}
