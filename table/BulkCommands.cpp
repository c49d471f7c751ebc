/*
 * Changes many selected cells in one go by first asking the model for a plan and then applying it
 * whole. setSelected plans and applies at once, editSelected puts a dialog between the two and
 * plans again when it is accepted, and resetSelected plans a return to the reference or to the
 * file. The cells come from the selection, which also carries the messages about success and
 * failure.
 */
#include "table/BulkCommands.h"

#include "record/QuotedText.h"
#include "table/BulkEditDialog.h"

#include <QFileInfo>
#include <QPersistentModelIndex>

BulkCommands::BulkCommands(TableSelection selection)
    : selection(std::move(selection))
{
}

bool BulkCommands::setSelected(const QString &value)
{
    QList<UnitTableModel::CellChange> changes;
    // Selected cells are not filtered here by whether they can be edited, as cellsOfOneKind does;
    // the plan alone decides.
    for (const QModelIndex &cell : selection.cells())
        changes.append({cell.row(), cell.column(), FieldChange::Set, value});
    const UnitTableModel::Plan plan = selection.model.plan(changes);
    if (!plan.refusals.isEmpty()) {
        selection.fail(QStringLiteral("Nothing was set: %1.\n%2")
                           .arg(Counted(plan.refusals.size(), "cell refuses", "cells refuse"),
                                selection.refusalLines(plan)));
        return false;
    }
    const QString cells = Counted(plan.cells.size(), "cell", "cells");
    // Both texts go in with one arg call, so a %1 typed in value is not taken for a marker.
    selection.model.apply(plan, QStringLiteral("Set %1 to %2").arg(cells, value));
    selection.say(QStringLiteral("Set %1.").arg(cells));
    return true;
}

QList<QModelIndex> BulkCommands::cellsOfOneKind(QStringList &entries) const
{
    QList<QModelIndex> cells;
    for (const QModelIndex &cell : selection.cells()) {
        // Cells that cannot be edited are left out silently, so the count the dialog shows may be
        // smaller than the selection.
        if (selection.model.flags(cell) & Qt::ItemIsEditable)
            cells << cell;
    }
    if (cells.isEmpty()) {
        selection.fail(QStringLiteral("No cell that can be changed is selected: select cells of "
                                      "one column, or of columns of one kind."));
        return {};
    }
    const UnitColumn &first = UnitTableModel::fieldOf(cells.first().column());
    bool oneColumn = true;
    for (const QModelIndex &cell : cells) {
        const UnitColumn &column = UnitTableModel::fieldOf(cell.column());
        if (column.kind != first.kind) {
            selection.fail(QStringLiteral("The selected cells are of more than one kind (\"%1\" "
                                          "and \"%2\"): select numbers alone, or the cells of one "
                                          "list.")
                               .arg(first.caption, column.caption));
            return {};
        }
        // Columns are compared by address, so fieldOf has to return the same object for the same
        // column each time. Cells from two columns of one kind pass the check above but get no
        // entries.
        oneColumn = oneColumn && &column == &first;
    }
    // One list's cells are offered its entries.
    if (oneColumn && first.list) {
        for (std::size_t k = 0; k < first.list->count; ++k)
            entries << QLatin1String(first.list->entries[k]);
    }
    return cells;
}

void BulkCommands::editSelected(QWidget *parent, bool adjust)
{
    UnitTableModel &model = selection.model;
    QStringList entries;
    const QList<QModelIndex> cells = cellsOfOneKind(entries);
    if (cells.isEmpty())
        return;
    const UnitColumn &first = UnitTableModel::fieldOf(cells.first().column());
    // Held as persistent cells: a file new in the folder while the dialog is open moves the rows
    // below it, and each change must still reach its own unit.
    const QList<QPersistentModelIndex> held(cells.begin(), cells.end());
    // The dialog outlives this call, since open returns at once, so held is copied into the
    // planner. model is a reference and, like this in the handler below, must outlive the dialog.
    const auto planner = [&model, held](FieldChange::How how, const QString &value) {
        QList<UnitTableModel::CellChange> changes;
        for (const QPersistentModelIndex &cell : held) {
            // A cell whose row has left the model is invalid and drops out of the plan.
            if (cell.isValid())
                changes.append({cell.row(), cell.column(), how, value});
        }
        return model.plan(changes);
    };
    auto *dialog = new BulkEditDialog(
        first.kind,
        entries,
        adjust,
        lastAdjustment,
        cells.size(),
        planner,
        [&model](int row) { return QFileInfo(model.path(row)).fileName(); },
        parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::accepted, dialog, [this, dialog, planner, adjust] {
        // Planned afresh rather than taken from the preview, because rows may have moved or values
        // changed since it was last drawn.
        const UnitTableModel::Plan plan = planner(dialog->how(), dialog->value());
        if (adjust)
            lastAdjustment = dialog->how();
        const QString step = BulkEditDialog::stepText(dialog->how(), dialog->value(), plan);
        if (selection.model.apply(plan, step))
            selection.say(step + QLatin1Char('.'));
    });
    dialog->open();
}

void BulkCommands::resetSelected(bool toReference)
{
    qsizetype unmatched = 0;
    if (!toReference) // back to what the file holds now, another program's change and all
        selection.model.rereadChangedOnDisk(selection.cells());
    // Comes after the reread, so that a reset to the file works from what was just read.
    const UnitTableModel::Plan plan = selection.model.planReset(
        selection.cells(),
        toReference ? UnitTableModel::ResetTo::Reference : UnitTableModel::ResetTo::File,
        &unmatched);
    const QString to = QLatin1String(toReference ? "the reference" : "the file");
    const QString cells = Counted(plan.cells.size(), "cell", "cells");
    selection.model.apply(plan, QStringLiteral("Reset %1 to %2").arg(cells, to));
    QString said = QStringLiteral("Reset %1 to %2.").arg(cells, to);
    if (unmatched > 0)
        said += QStringLiteral(" %1 no reference and %2 left alone.")
                    .arg(Counted(unmatched, "unit has", "units have"),
                         QLatin1String(unmatched == 1 ? "was" : "were"));
    selection.say(said);
}
