#pragma once

// "Apply Patch": every line of a patch as it would meet the table's units, a row each (the
// unit, the field, what it holds, the patch's old and new value, and what comes of it), the
// conflicts and the lines only zarn-unit apply makes tinted and said, and OK only while nothing
// stands against the patch.

#include "table/TablePatch.h"

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QTableView;

class PatchPreviewDialog : public QDialog
{
    Q_OBJECT

public:
    PatchPreviewDialog(const QString &patchName, TablePatchPreview preview, QWidget *parent);

    const TablePatchPreview &preview() const { return shown; }

private:
    TablePatchPreview shown;
    QLabel *summary = nullptr;
    QTableView *lines = nullptr;
    QDialogButtonBox *buttons = nullptr;
};
