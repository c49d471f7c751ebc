#pragma once

// The table's patches: the one from its units' base to the units as they stand in the table, and
// a patch laid on the units, worked out cell by cell before anything changes, then made as one
// step of the history that Write writes.

#include "batch/PatchApply.h"
#include "batch/UnitPatch.h"
#include "table/UnitTableModel.h"

#include <QList>
#include <QString>

// The patch from the reference folder to the table's units when a reference is compared (every
// file read whole), otherwise from the files as read to the edits not yet written. Throws
// RecordError naming every unit that cannot be read.
UnitPatch PatchOfTable(const UnitTableModel &model);

// What a patch would do to the table's units, one line a line of the patch.
struct TablePatchPreview
{
    struct Line
    {
        enum State { Change, Already, Conflict, Outside };
        State state = Change;
        int row = -1;    // the unit's row, or -1 for a unit the table does not show
        int column = -1; // the model's column of the field, or -1
        QString unit, what, holds, from, to;
        QString note; // for a conflict or a line the table cannot take, why
    };
    QList<Line> lines;
    UnitTableModel::Plan plan; // the records of the rows that change
    qsizetype changes = 0, already = 0, conflicts = 0, outside = 0;

    // Whether the patch can be applied in the table: nothing stands against it.
    bool applicable() const { return conflicts == 0 && outside == 0; }
    // "4 changes in 2 units; 1 already applied; 1 conflict".
    QString summary() const;
};

// The table holds each unit's fields alone: a line that changes a byte no field shows, the size
// of a file, or adds or removes a unit stands outside it, and zarn-unit apply makes it.
TablePatchPreview
PreviewPatch(const UnitTableModel &model, const UnitPatch &patch, const QString &shownPatch);
