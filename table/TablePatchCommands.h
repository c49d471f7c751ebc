#pragma once

// "Save Changes as Patch…" and "Apply Patch…": the table's changes as a patch file that
// zarn-unit apply and another table take, and a patch laid on the table's units after a preview
// of every line, as one step of the history.

#include "table/TableSelection.h"

#include <QString>

class QWidget;

class TablePatchCommands
{
public:
    explicit TablePatchCommands(TableSelection selection);

    // Writes the patch from the reference to the units when one is compared, otherwise from the
    // files to the edits not yet written; false, with the reason said, when it could not.
    bool savePatch(const QString &path);
    // Reads the patch and shows on parent what it would do; OK makes it. False, with the reason
    // said, when the patch cannot be read.
    bool applyPatch(const QString &path, QWidget *parent);

private:
    TableSelection selection;
};
