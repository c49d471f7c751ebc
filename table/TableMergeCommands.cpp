#include "table/TableMergeCommands.h"

#include "batch/ReferenceUnits.h"
#include "batch/Unit.h"
#include "batch/UnitMerge.h"
#include "record/Problems.h"
#include "record/QuotedText.h"
#include "record/RecordError.h"
#include "record/SaveRules.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The lines of a merged patch that no cell shows: other bytes, a size, a unit added or removed.
qsizetype linesNoCellShows(const PatchUnit &unit)
{
    if (unit.kind != PatchUnit::Changed)
        return 1;
    qsizetype lines = unit.bytes.size() + (unit.size ? 1 : 0);
    for (const PatchBitEdit &edit : unit.bits)
        lines += edit.bit < PrerequisiteCount ? 0 : 1;
    return lines;
}

} // namespace

TableMergeCommands::TableMergeCommands(TableSelection selection)
    : selection(std::move(selection))
{
}

namespace {

// A merge laid on the table's rows: the cells it changes, the conflicts the cells show, and what
// no cell shows. The table's units must be the base's wherever the merge changes them.
struct TableLanding
{
    const UnitTableModel &model;
    QStringList rowNames;
    QHash<QString, int> rowOf;
    NameMatch match;
    QList<UnitTableModel::CellChange> changes;
    UnitTableModel::MergeState state;
    qsizetype leftOut = 0; // changes and conflicts no cell shows
    Problems notBase;

    explicit TableLanding(const UnitTableModel &model)
        : model(model)
    {
        for (int row = 0; row < model.rowCount(); ++row) {
            rowNames << QFileInfo(model.path(row)).fileName();
            rowOf.insert(rowNames.last(), row);
        }
        match = NameMatch(rowNames);
    }

    int rowFor(const QString &unit) const { return rowOf.value(match.find(unit), -1); }

    void land(const MergeInputs &inputs, const MergeResult &result)
    {
        QHash<QString, QByteArray> baseBytes, mergedBytes;
        for (const NamedUnit &unit : inputs.base.units)
            baseBytes.insert(unit.name, unit.bytes);
        for (const NamedUnit &unit : result.units)
            mergedBytes.insert(unit.name, unit.bytes);
        for (const PatchUnit &unit : result.patch.units) {
            leftOut += linesNoCellShows(unit);
            const int row = rowFor(unit.name);
            if (unit.kind != PatchUnit::Changed || row < 0)
                leftOut += unit.fields.size();
            else
                changeRow(row,
                          unit.name,
                          RecordOfBytes(baseBytes.value(unit.name)),
                          RecordOfBytes(mergedBytes.value(unit.name)));
        }
        state = {inputs.base.name, inputs.names, {}, {}};
        for (const MergeConflict &conflict : result.conflicts) {
            const int row = rowFor(conflict.unit);
            if (!conflict.column || row < 0) {
                ++leftOut;
                continue;
            }
            state.conflicts << conflict;
            state.rows << rowNames[row];
        }
    }

    void
    changeRow(int row, const QString &name, const UnitRecordBytes &from, const UnitRecordBytes &to)
    {
        const std::optional<UnitRecordBytes> record = model.record(row);
        if (!record || *record != from) {
            notBase.add(
                QStringLiteral("%1 in the table is not the base's %1.").arg(QuotedPath(name)));
            return;
        }
        for (int column = UnitTableModel::FileColumn + 1; column < UnitTableModel::fieldColumns();
             ++column) {
            const UnitColumn &field = UnitTableModel::fieldOf(column);
            if (ExportText(field, from) != ExportText(field, to))
                changes.append({row, column, FieldChange::Set, ExportText(field, to)});
        }
    }
};

} // namespace

bool TableMergeCommands::merge(const QString &base, const QStringList &mods)
{
    UnitTableModel &model = selection.model;
    const MergeInputs inputs = ReadMergeInputs(base, mods);
    const MergeResult result = MergeMods(inputs.base, inputs.mods);
    TableLanding landing(model);
    landing.land(inputs, result);
    landing.notBase.throwIfAny(
        QStringLiteral("Nothing was merged: a merge lands on the base's units, and %1 of the "
                       "table's differ from %2. Open the base, or a copy of it, first.")
            .arg(landing.notBase.count())
            .arg(QuotedPath(base)));
    const UnitTableModel::Plan plan = model.plan(landing.changes);
    if (!plan.refusals.isEmpty()) {
        selection.fail(QStringLiteral("Nothing was merged:\n") + selection.refusalLines(plan));
        return false;
    }
    QUndoStack &history = model.history();
    history.beginMacro(QStringLiteral("Merge %1").arg(QuotedModNames(inputs.names)));
    model.apply(plan, QStringLiteral("Merged values"));
    model.pushMergeState(QStringLiteral("Conflicts"), landing.state);
    history.endMacro();

    QString said = QStringLiteral("Merged %1 on %2: %3, %4 left")
                       .arg(QuotedModNames(inputs.names),
                            QuotedText(inputs.base.name),
                            Counted(plan.cells.size(), "cell changed", "cells changed"),
                            Counted(landing.state.conflicts.size(), "conflict", "conflicts"));
    if (landing.leftOut > 0)
        said += QStringLiteral("; %1 no cell shows (other bytes, units added or removed) left "
                               "out: zarn-unit merge makes them")
                    .arg(Counted(landing.leftOut, "change or conflict", "changes or conflicts"));
    selection.say(said + QLatin1Char('.'));
    return true;
}

bool TableMergeCommands::takeFrom(int side)
{
    UnitTableModel &model = selection.model;
    UnitTableModel::MergeState state = model.mergeState();
    if (side < 0 || side > state.mods.size())
        return false;
    const QString source = side == 0 ? state.base : state.mods[side - 1];
    QList<UnitTableModel::CellChange> changes;
    for (const QModelIndex &cell : selection.cells()) {
        const MergeConflict *conflict = model.conflictAt(cell.row(), cell.column());
        if (!conflict)
            continue;
        const QString value = side == 0 ? conflict->base : conflict->mods.value(side - 1);
        changes.append({cell.row(), cell.column(), FieldChange::Set, value});
        for (MergeConflict &settled : state.conflicts) {
            if (settled.unit == conflict->unit && settled.what == conflict->what) {
                settled.chosen = value;
                settled.how = side == 0 ? QStringLiteral("the base's value")
                                        : QStringLiteral("from %1").arg(QuotedText(source));
            }
        }
    }
    if (changes.isEmpty()) {
        selection.fail(QStringLiteral("Nothing was taken: no selected cell holds a conflict of "
                                      "the merge."));
        return false;
    }
    const UnitTableModel::Plan plan = model.plan(changes);
    if (!plan.refusals.isEmpty()) {
        selection.fail(QStringLiteral("Nothing was taken:\n") + selection.refusalLines(plan));
        return false;
    }
    QUndoStack &history = model.history();
    history.beginMacro(QStringLiteral("Take From %1").arg(QuotedText(source)));
    model.apply(plan, QStringLiteral("Taken values"));
    model.pushMergeState(QStringLiteral("Choices"), state);
    history.endMacro();
    selection.say(QStringLiteral("Took %1 from %2.")
                      .arg(Counted(changes.size(), "cell", "cells"), QuotedText(source)));
    return true;
}

bool TableMergeCommands::saveResolution(const QString &path)
{
    const UnitTableModel &model = selection.model;
    const UnitTableModel::MergeState &state = model.mergeState();
    QHash<QString, int> rowOf;
    for (int row = 0; row < model.rowCount(); ++row)
        rowOf.insert(QFileInfo(model.path(row)).fileName(), row);
    QList<MergeConflict> conflicts = state.conflicts;
    // A value typed into a conflicting cell is the choice made.
    for (qsizetype i = 0; i < conflicts.size(); ++i) {
        MergeConflict &conflict = conflicts[i];
        const int row = rowOf.value(state.rows.value(i), -1);
        const std::optional<UnitRecordBytes> record = row >= 0 ? model.record(row) : std::nullopt;
        if (conflict.open() && record && conflict.column) {
            const QString now = ExportText(*conflict.column, *record);
            if (now != conflict.base)
                conflict.chosen = now;
        }
    }
    const QByteArray text = ResolutionText(
        conflicts,
        state.mods,
        {QStringLiteral("The conflicts of merging %1 on %2 in Zarn Unit Table.")
             .arg(QuotedModNames(state.mods), QuotedText(state.base)),
         QStringLiteral("zarn-unit merge --resolve takes each choice while its values stay the "
                        "same.")});
    WriteOutputFile(path, text);
    selection.say(QStringLiteral("Saved %1 as the resolution %2.")
                      .arg(Counted(conflicts.size(), "choice", "choices"), QuotedPath(path)));
    return true;
}
