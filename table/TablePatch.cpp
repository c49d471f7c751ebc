#include "table/TablePatch.h"

#include "batch/ReferenceUnits.h"
#include "batch/Unit.h"
#include "record/Problems.h"
#include "record/QuotedText.h"
#include "record/RecordError.h"
#include "record/SaveRules.h"
#include "record/UnitFile.h"

#include <QFileInfo>
#include <QSet>

namespace {

// Units are paired by file name without the folder, since the reference and the table's files lie
// in different places.
QString nameOf(const UnitTableModel &model, int row)
{
    return QFileInfo(model.path(row)).fileName();
}

// The column's place in UnitColumns() follows from its address, so the pointer must point into
// that very list, not at a copy. Model columns are one higher: the third unit column has index 2
// and becomes 3. Null, for bytes no column shows, gives -1.
int modelColumn(const UnitColumn *column)
{
    return column ? int(column - &UnitColumns().first()) + 1 : -1;
}

} // namespace

UnitPatch PatchOfTable(const UnitTableModel &model)
{
    Problems problems;
    QList<NamedUnit> from, to;
    const bool comparing = !model.referenceFolder().isEmpty();
    if (comparing)
        from = UnitsInFolder(model.referenceFolder(), QStringLiteral("compare with"), problems);
    for (int row = 0; row < model.rowCount(); ++row) {
        if (!comparing && !model.rowChanged(row))
            continue;
        const std::optional<QByteArray> edited = model.fileBytes(row, true);
        if (!edited) {
            if (!model.readable(row))
                problems.add(QStringLiteral("%1 cannot be read.").arg(QuotedPath(model.path(row))));
            continue; // removed on disk: the table no longer has it
        }
        to.append({nameOf(model, row), *edited});
        if (!comparing)
            from.append({nameOf(model, row), *model.fileBytes(row, false)});
    }
    problems.throwIfAny(QStringLiteral("No patch was written: %1 could not be read.")
                            .arg(Counted(problems.count(), "unit", "units")));
    return PatchFromTo(from, to);
}

QString TablePatchPreview::summary() const
{
    // Rows are counted once however many of their fields change: three changes in row 2 and one in
    // row 5 give 4 changes in 2 units. Lines in other states add no unit.
    QSet<int> rows;
    for (const Line &line : lines) {
        if (line.state == Line::Change)
            rows.insert(line.row);
    }
    QString text
        = QStringLiteral("%1 in %2")
              .arg(Counted(changes, "change", "changes"), Counted(rows.size(), "unit", "units"));
    if (already > 0)
        text += QStringLiteral("; %1 already applied").arg(already);
    if (conflicts > 0)
        text += QStringLiteral("; %1").arg(Counted(conflicts, "conflict", "conflicts"));
    if (outside > 0)
        text += QStringLiteral("; %1 only zarn-unit apply makes")
                    .arg(Counted(outside, "change", "changes"));
    return text;
}

namespace {

// Carries the state of one PreviewPatch() call. The model and the patch's name are references, so
// it must not outlive that call.
struct TablePatcher
{
    const UnitTableModel &model;
    const QString &shownPatch;
    NameMatch names;
    QHash<QString, int> rowOf;
    TablePatchPreview preview;

    // Lines enter the preview through here alone, which keeps the four counts in step with the
    // list; applicable() and summary() rely on them. A line's state must be final by now.
    void add(TablePatchPreview::Line line)
    {
        switch (line.state) {
        case TablePatchPreview::Line::Change:
            ++preview.changes;
            break;
        case TablePatchPreview::Line::Already:
            ++preview.already;
            break;
        case TablePatchPreview::Line::Conflict:
            ++preview.conflicts;
            break;
        case TablePatchPreview::Line::Outside:
            ++preview.outside;
            break;
        }
        preview.lines << std::move(line);
    }

    // A line for the whole unit: one added or removed, or one the table does not hold.
    void addUnitLine(TablePatchPreview::Line::State state,
                     int row,
                     const PatchUnit &unit,
                     const QString &what,
                     const QString &note)
    {
        add({state, row, -1, unit.name, what, QString(), QString(), QString(), note});
    }

    // A unit added or removed as a whole is never carried out here, only reported as already so or
    // outside. A changed unit goes on to layLines() if its row has bytes to lay it on.
    void layUnit(const PatchUnit &unit)
    {
        using Line = TablePatchPreview::Line;
        const QString found = names.find(unit.name);
        const int row = found.isEmpty() ? -1 : rowOf.value(found);
        const std::optional<QByteArray> bytes = row < 0 ? std::nullopt : model.fileBytes(row, true);
        if (unit.kind != PatchUnit::Changed) {
            const bool added = unit.kind == PatchUnit::Added;
            // An added unit is already there only if the row's edited bytes equal the patch's to
            // the last byte; a unit of that name with other bytes is outside. A removed one is
            // already gone when no row shows it.
            const bool already = added ? bytes && *bytes == unit.data : row < 0;
            addUnitLine(already ? Line::Already : Line::Outside,
                        row,
                        unit,
                        QLatin1String(added ? "the unit added" : "the unit removed"),
                        already ? QString()
                                : QStringLiteral("the table does not add or remove units: "
                                                 "zarn-unit apply does."));
        } else if (!bytes) {
            addUnitLine(Line::Outside,
                        row,
                        unit,
                        QStringLiteral("the unit"),
                        row < 0 ? QStringLiteral("the table does not show this unit.")
                                : QStringLiteral("the unit's file cannot be read, or is gone."));
        } else {
            layLines(unit, row, *bytes);
        }
    }

    // Each line of a changed unit as it meets the row's record as edited.
    void layLines(const PatchUnit &unit, int row, const QByteArray &bytes)
    {
        using Line = TablePatchPreview::Line;
        // Works on the bytes handed in and returns the patched ones in the outcome, so the model
        // stays as it was.
        const PatchOutcome outcome = ApplyPatchUnit(unit, bytes, shownPatch);
        bool changes = false;
        for (const PatchLineResult &result : outcome.lines) {
            // The states of a line and of a preview's line agree up to Outside.
            Line line{Line::State(result.state),
                      row,
                      modelColumn(result.column),
                      unit.name,
                      result.what,
                      result.holds,
                      result.from,
                      result.to,
                      QString()};
            if (result.state == PatchLineResult::Conflict) {
                line.note = QStringLiteral("it holds %1; the patch expects %2.")
                                .arg(result.holds, result.from);
            } else if (result.state == PatchLineResult::Change && !result.column) {
                // This turns a change into an outside line, which makes applicable() false for the
                // whole patch. It must come before the test for changes below, or a row with no
                // field to change would get a record.
                line.state = Line::Outside;
                line.note = QStringLiteral("the table shows no such bytes: zarn-unit apply "
                                           "changes them.");
            }
            changes = changes || line.state == Line::Change;
            add(line);
        }
        // The new record holds the unit's changes together. It is added even if other lines of the
        // patch conflict or fall outside, so the plan may be applied only after applicable() says
        // yes.
        if (changes)
            preview.plan.records.emplace_back(row, RecordOfBytes(outcome.bytes));
    }
};

} // namespace

TablePatchPreview
PreviewPatch(const UnitTableModel &model, const UnitPatch &patch, const QString &shownPatch)
{
    QStringList shown;
    QHash<QString, int> rowOf;
    for (int row = 0; row < model.rowCount(); ++row) {
        shown << nameOf(model, row);
        rowOf.insert(shown.last(), row);
    }
    TablePatcher patcher{model, shownPatch, NameMatch(shown), rowOf, {}};
    for (const PatchUnit &unit : patch.units)
        patcher.layUnit(unit);
    // Moved by hand, since a member of a local is not moved on return by itself.
    return std::move(patcher.preview);
}
