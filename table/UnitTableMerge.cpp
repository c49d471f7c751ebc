// The model's part of a merge of mods: the conflicts its cells show, and their changes as steps
// of the history.

#include "table/UnitTableModel.h"

#include <QUndoCommand>

namespace {

// The merge's state before and after a step.
class MergeStateCommand : public QUndoCommand
{
public:
    using Put = std::function<void(const UnitTableModel::MergeState &)>;
    MergeStateCommand(const QString &text,
                      UnitTableModel::MergeState before,
                      UnitTableModel::MergeState after,
                      Put put)
        : QUndoCommand(text)
        , before(std::move(before))
        , after(std::move(after))
        , put(std::move(put))
    {
    }
    void undo() override { put(before); }
    void redo() override { put(after); }

private:
    UnitTableModel::MergeState before, after;
    Put put;
};

// The table's column of a field, counted as the model counts them.
int columnOf(const UnitColumn *field)
{
    const QList<UnitColumn> &all = UnitColumns();
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (&all[i] == field)
            return int(i) + 1;
    }
    return -1;
}

} // namespace

void UnitTableModel::pushMergeState(const QString &text, MergeState state)
{
    undo.push(new MergeStateCommand(text, merged, std::move(state), [this](const MergeState &now) {
        putMergeState(now);
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }));
}

void UnitTableModel::putMergeState(const MergeState &state)
{
    merged = state;
    conflictIndex.clear();
    for (qsizetype i = 0; i < merged.conflicts.size(); ++i) {
        const MergeConflict &conflict = merged.conflicts[i];
        if (const int column = columnOf(conflict.column); column > 0)
            conflictIndex[merged.rows.value(i)].insert(column, i);
    }
}

const MergeConflict *UnitTableModel::conflictFor(const Row &row, int column) const
{
    const auto unit = conflictIndex.constFind(row.name);
    if (unit == conflictIndex.constEnd())
        return nullptr;
    const auto found = unit->constFind(column);
    return found == unit->constEnd() ? nullptr : &merged.conflicts[*found];
}

const MergeConflict *UnitTableModel::conflictAt(int row, int column) const
{
    return row >= 0 && row < rowCount() ? conflictFor(rows[std::size_t(row)], column) : nullptr;
}

bool UnitTableModel::conflictOpen(const Row &row, int column) const
{
    const MergeConflict *conflict = conflictFor(row, column);
    return conflict && row.unit && !row.removed && conflict->open()
           && ExportText(fieldOf(column), row.unit->edited) == conflict->base;
}

bool UnitTableModel::conflictOpen(int row, int column) const
{
    return row >= 0 && row < rowCount() && conflictOpen(rows[std::size_t(row)], column);
}

bool UnitTableModel::rowHasOpenConflict(int at) const
{
    const Row &row = rows.at(std::size_t(at));
    const auto unit = conflictIndex.constFind(row.name);
    if (unit == conflictIndex.constEnd())
        return false;
    for (auto it = unit->constBegin(); it != unit->constEnd(); ++it) {
        if (conflictOpen(row, it.key()))
            return true;
    }
    return false;
}

qsizetype UnitTableModel::openConflicts() const
{
    qsizetype open = 0;
    for (int row = 0; row < rowCount(); ++row) {
        const auto unit = conflictIndex.constFind(rows[std::size_t(row)].name);
        if (unit == conflictIndex.constEnd())
            continue;
        for (auto it = unit->constBegin(); it != unit->constEnd(); ++it)
            open += conflictOpen(rows[std::size_t(row)], it.key()) ? 1 : 0;
    }
    return open;
}
