// The model's history: every change a plan worked out before anything changes, then made as
// one undo step, and each step made or taken back on the records as they are by then.

#include "batch/UnitColumns.h"
#include "record/QuotedText.h"
#include "record/RecordError.h"
#include "table/RecordsCommand.h"
#include "table/UnitTableModel.h"

#include <QSet>

#include <algorithm>
#include <map>

// Changes to cells become undo steps here, and the steps are made or taken back on the records. A
// single typed cell goes through setData; a list of changes is first tried by plan on copies of
// the records, and apply then pushes the outcome as one step. planReset only builds such a list
// and gives it to plan. Both ways end in pushStep, whose command calls putRecords to change the
// units. Steps name a unit by its path, but a plan names it by row number, so a plan must be
// applied before rows move or their records change.
bool UnitTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // The editable flag is given only to a row that has a unit, so the optional holds one here.
    Unit &unit = *rows[std::size_t(index.row())].unit;
    // The text is stored in a copy, so a refused one leaves the unit as it was.
    UnitRecordBytes record = unit.edited;
    try {
        StoreText(fieldOf(index.column()), value.toString(), record);
    } catch (const RecordError &error) {
        refusal = error.message();
        return false;
    }
    refusal.clear();
    // Storing the value the cell already has counts as success but pushes nothing, so the history
    // gets no empty step.
    if (record == unit.edited)
        return true;
    const Row &row = rows[std::size_t(index.row())];
    const UnitColumn &field = fieldOf(index.column());
    // The step's name shows the value as the record now holds it, which need not be spelled as it
    // was typed.
    pushStep(
        QStringLiteral("Set %1 of %2 to %3").arg(field.caption, row.name, ShownText(field, record)),
        {{row.path, unit.edited, record}});
    return true;
}

void UnitTableModel::pushStep(const QString &text, std::vector<RecordStep> steps)
{
    // The stack owns the command and runs it on push, so the edit itself happens through this
    // callback. The stack is a member of the model, so the captured pointer lasts as long as the
    // commands do.
    undo.push(new RecordsCommand(text, std::move(steps), [this](const auto &made, bool forward) {
        putRecords(made, forward);
    }));
}

void UnitTableModel::putRecords(const std::vector<RecordStep> &steps, bool forward)
{
    // An empty range: first lies past the last row and last before row 0. Steps on rows 7 and 2
    // make it 2 to 7, told to the views in one signal; if no row was touched, last is still -1 and
    // no signal goes out.
    int first = rowCount(), last = -1;
    for (const RecordStep &step : steps) {
        const int at = rowOf(step.path);
        // A unit no longer shown, or not readable now, is passed over; the other steps are still
        // made.
        if (at < 0 || !rows[std::size_t(at)].unit)
            continue;
        Unit &unit = *rows[std::size_t(at)].unit;
        // If the step took a field from 100 to 150 and a reread has since taken another field from
        // 80 to 90, taking the step back gives 100 and leaves the 90.
        unit.edited = forward ? Rebased(step.after, step.before, unit.edited)
                              : Rebased(step.before, step.after, unit.edited);
        first = std::min(first, at);
        last = std::max(last, at);
    }
    if (last >= 0)
        emit dataChanged(index(first, 0), index(last, columnCount() - 1));
}

// Changes to one row add up in its working copy. Setting one cell from 100 to 150 and then to 200
// lists two cell changes but leaves one record, holding 200.
UnitTableModel::Plan UnitTableModel::plan(const QList<CellChange> &changes) const
{
    Plan result;
    std::map<int, UnitRecordBytes> working;
    for (const CellChange &change : changes) {
        // A row or column out of range gives an invalid index, which has no flags, so it is
        // counted as skipped too.
        if (!(flags(index(change.row, change.column)) & Qt::ItemIsEditable)) {
            ++result.skipped;
            continue;
        }
        // The unit's record is copied at the row's first change only; later changes find the copy
        // already there.
        const auto [place, isNew]
            = working.try_emplace(change.row, rows[std::size_t(change.row)].unit->edited);
        UnitRecordBytes &record = place->second;
        const UnitColumn &field = fieldOf(change.column);
        // A refused change is dropped with its trial copy, and the loop goes on, so the plan
        // gathers every refusal and not just the first.
        UnitRecordBytes trial = record;
        try {
            FieldChange{&field, change.how, change.value}.applyTo(trial);
        } catch (const RecordError &error) {
            result.refusals.append({change.row, change.column, error.message()});
            continue;
        }
        // Both texts must be taken before the working record is overwritten. A change that alters
        // the record but not the shown text is kept in the record without being listed as a cell.
        const QString before = ShownText(field, record), after = ShownText(field, trial);
        record = trial;
        if (before != after)
            result.cells.append({change.row, change.column, before, after});
    }
    // Changes that cancel out, such as 100 to 150 and back to 100, leave the row without a new
    // record.
    for (const auto &[row, record] : working) {
        if (record != rows[std::size_t(row)].unit->edited)
            result.records.emplace_back(row, record);
    }
    return result;
}

bool UnitTableModel::apply(const Plan &plan, const QString &text)
{
    if (!plan.refusals.isEmpty())
        return false;
    // A plan that alters no record succeeds without adding a step.
    if (plan.records.empty())
        return true;
    std::vector<RecordStep> steps;
    steps.reserve(plan.records.size());
    for (const auto &[row, record] : plan.records) {
        const Row &shown = rows[std::size_t(row)];
        steps.push_back({shown.path, shown.unit->edited, record});
    }
    pushStep(text, std::move(steps));
    return true;
}

void UnitTableModel::reread(int at)
{
    Row &row = rows[std::size_t(at)];
    Row again = loaded(row.path);
    if (!again.unit)
        return; // unreadable now: the edits stay, and a write says why it cannot
    // The edits move onto the new file contents before the row is replaced. With 100 edited to 150
    // and another field changed on disk from 80 to 90, the unit ends with 150 and 90.
    again.unit->edited = Rebased(row.unit->edited, row.unit->file.record, again.unit->file.record);
    again.diskNote = DiskNote::seen(DiskNote::Kind::Reloaded);
    row = std::move(again);
    emit dataChanged(index(at, 0), index(at, columnCount() - 1));
}

void UnitTableModel::rereadChangedOnDisk(const QList<QModelIndex> &cells)
{
    QSet<int> looked;
    for (const QModelIndex &cell : cells) {
        const Row &row = rows[std::size_t(cell.row())];
        // A row is compared with the disk once, however many of its cells are given; a row without
        // edits is not looked at.
        if (looked.contains(cell.row()) || !isChanged(row))
            continue;
        looked.insert(cell.row());
        UnitFileState seen = row.unit->file.onDisk;
        if (CompareWithDisk(row.path, seen, row.unit->file.tail) == DiskState::Changed)
            reread(cell.row());
    }
}

UnitTableModel::Plan
UnitTableModel::planReset(const QList<QModelIndex> &cells, ResetTo to, qsizetype *unmatched) const
{
    QList<CellChange> changes;
    QSet<int> without;
    for (const QModelIndex &cell : cells) {
        const Row &row = rows[std::size_t(cell.row())];
        if (cell.column() == FileColumn || isComputed(cell.column()) || !row.unit) {
            changes.append({cell.row(), cell.column(), FieldChange::Set, QString()});
            continue; // counted as skipped
        }
        const UnitRecordBytes *source
            = to == ResetTo::Reference ? referenceOf(row) : &row.unit->file.record;
        if (!source) {
            without.insert(cell.row());
            continue;
        }
        changes.append({cell.row(),
                        cell.column(),
                        FieldChange::Set,
                        ExportText(fieldOf(cell.column()), *source)});
    }
    if (unmatched)
        *unmatched = without.size();
    return plan(changes);
}

QString UnitTableModel::refusalOf(const QModelIndex &index, const QString &text) const
{
    if (!(flags(index) & Qt::ItemIsEditable))
        return QStringLiteral("This cell cannot be changed.");
    // The text is tried by the same rule as in setData, on a copy that is then thrown away, so
    // neither the unit nor lastRefusal() changes.
    UnitRecordBytes record = rows[std::size_t(index.row())].unit->edited;
    try {
        StoreText(fieldOf(index.column()), text, record);
    } catch (const RecordError &error) {
        return error.message();
    }
    return QString();
}
