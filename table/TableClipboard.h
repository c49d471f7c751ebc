#pragma once

// Copy and paste with spreadsheets: the selected cells as tab-separated text, as zarn-unit
// export --separator tab writes them; and text pasted as one value into every selected cell, or
// as a block at the current cell, all or nothing, each refused cell named.

#include "table/TableSelection.h"

class TableClipboard
{
public:
    explicit TableClipboard(TableSelection selection);

    void copy();
    bool pasteText(const QString &text);

private:
    struct Pasted
    {
        QList<UnitTableModel::CellChange> changes;
        QList<UnitTableModel::Plan::Refusal> misplaced; // file names not the rows' own
    };
    void pasteInto(const QModelIndex &cell, const QString &value, Pasted &pasted) const;
    // The block at the current cell; false, said, when it does not fit.
    bool pasteBlock(QList<QStringList> block, Pasted &pasted) const;

    TableSelection selection;
};
