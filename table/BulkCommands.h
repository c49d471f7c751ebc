#pragma once

// The commands that change many cells at once, each one step of the history: one value for
// every selected cell (Set…, Ctrl+Return), one operation for them (Adjust…), and a reset to
// the reference or to the file. A change any cell refuses changes none, each refusal said.

#include "batch/FieldChange.h"
#include "table/TableSelection.h"

class QWidget;

class BulkCommands
{
public:
    explicit BulkCommands(TableSelection selection);

    // One value, as export writes it, into every selected cell; false when any cell refuses.
    bool setSelected(const QString &value);
    // Set… and Adjust…: the dialog for the selected cells, on parent.
    void editSelected(QWidget *parent, bool adjust);
    void resetSelected(bool toReference);

private:
    // The selected cells that can be changed, when they are of one kind, with the entries of
    // their list when they are one list's; none, and said why, otherwise.
    QList<QModelIndex> cellsOfOneKind(QStringList &entries) const;

    TableSelection selection;
    FieldChange::How lastAdjustment = FieldChange::Multiply; // what Adjust… offers first
};
