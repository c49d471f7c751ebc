#include "table/TablePatchCommands.h"

#include "batch/Unit.h"
#include "record/QuotedText.h"
#include "record/RecordError.h"
#include "table/PatchPreviewDialog.h"
#include "table/TablePatch.h"

#include <QFileInfo>

TablePatchCommands::TablePatchCommands(TableSelection selection)
    : selection(std::move(selection))
{
}

bool TablePatchCommands::savePatch(const QString &path)
{
    const UnitTableModel &model = selection.model;
    const UnitPatch patch = PatchOfTable(model);
    const bool comparing = !model.referenceFolder().isEmpty();
    if (patch.units.isEmpty()) {
        selection.fail(comparing ? QStringLiteral("No patch was written: no unit differs from the "
                                                  "reference %1.")
                                       .arg(QuotedPath(model.referenceFolder()))
                                 : QStringLiteral("No patch was written: no unit has a change "
                                                  "that is not written."));
        return false;
    }
    const QString from = comparing ? QFileInfo(model.referenceFolder()).fileName()
                                   : QStringLiteral("the files as read");
    const QByteArray text
        = PatchText(patch,
                    {QStringLiteral("Made by Zarn Unit Table from %1 to the table's units.")
                         .arg(comparing ? QuotedText(from) : from)});
    WriteOutputFile(path, text);
    selection.say(QStringLiteral("Saved the changes of %1 as the patch %2.")
                      .arg(Counted(patch.units.size(), "unit", "units"), QuotedPath(path)));
    return true;
}

bool TablePatchCommands::applyPatch(const QString &path, QWidget *parent)
{
    // Read before the dialog is made, so an error reaches the caller with no preview opened.
    const UnitPatch patch = ReadPatch(ReadInputFile(path), QuotedPath(path));
    auto *dialog = new PatchPreviewDialog(
        path, PreviewPatch(selection.model, patch, QuotedPath(path)), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Laid again on the units as they are at OK: a file new in the folder while the preview was
    // open moves the rows, and another program may have changed a unit meanwhile.
    QObject::connect(dialog, &QDialog::accepted, dialog, [this, patch, path] {
        // The plan in the dialog's own preview is not used: its row numbers may be stale. The
        // patch is captured by copy because this runs after applyPatch() has returned; this object
        // must still exist then.
        const TablePatchPreview now = PreviewPatch(selection.model, patch, QuotedPath(path));
        if (!now.applicable()) {
            selection.fail(QStringLiteral("Nothing was applied: the units changed while the "
                                          "preview was open, and %1 now: %2.")
                               .arg(QuotedPath(path), now.summary()));
            return;
        }
        const QString step = QStringLiteral("Apply %1").arg(QFileInfo(path).fileName());
        if (selection.model.apply(now.plan, step))
            selection.say(QStringLiteral("Applied %1: %2.").arg(QuotedPath(path), now.summary()));
    });
    // Does not wait for an answer, so the true below means the preview was opened, not that the
    // patch was applied.
    dialog->open();
    return true;
}
