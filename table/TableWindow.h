#pragma once

// Zarn Unit Table's window: the units of a folder, or of the files given, one row a unit, with
// a menu to open a folder and to write every change, and a status bar that counts them. A
// balance pass works here: undo and redo of every change, one value or one operation for many
// cells, copy and paste with spreadsheets, sorting and filtering, and a second folder, the
// game's as shipped, to compare with and reset to. The window routes each command through one
// failure boundary; the commands themselves live beside it.

#include "table/BulkCommands.h"
#include "table/MergeModsDialog.h"
#include "table/TableActions.h"
#include "table/TableClipboard.h"
#include "table/TableMergeCommands.h"
#include "table/TablePatchCommands.h"
#include "widgets/Questions.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class ChartDock;
class ComputedColumns;
class FilterBar;
class FileWatch;
class QTableView;
class StatusLine;
class UnitFilterModel;
class UnitTableModel;

// The question before writing over other programs' changes, the files' names quoted:
// 2 files have changed on disk since they were read: "a.wsa", "b.wsa". Write over them?
QString DiskChangeQuestion(const QStringList &quotedNames);

class TableWindow : public QMainWindow, public TableActions
{
    Q_OBJECT

public:
    using ChangesAnswer = ::ChangesAnswer; // Write, Discard or Cancel, as the editor asks

    // The dialogs, one value that tests replace.
    struct Prompts
    {
        std::function<QString()> askFolder; // empty when cancelled
        std::function<void(const QString &message)> showFailure;
        std::function<void(const QString &message)> showNotice; // the copies saves cut off left
        std::function<ChangesAnswer()> askAboutChanges;
        // Files changed on disk since they were read: true to write over them.
        std::function<bool(const QStringList &fileNames)> askWriteOver;
        std::function<QString()> askReferenceFolder;  // empty when cancelled
        std::function<QString()> askPatchToSave;      // empty when cancelled
        std::function<QString()> askPatchToApply;     // empty when cancelled
        std::function<ModsToMerge()> askMods;         // no mods when cancelled
        std::function<QString()> askResolutionToSave; // empty when cancelled
        // Conflicts of a merge still open at a Write: true to write keeping the base's values.
        std::function<bool(qsizetype conflicts)> askWriteWithConflicts;
        // A new computed column's name and formula; an empty name when cancelled.
        std::function<std::pair<QString, QString>()> askComputedColumn;
        std::function<QString()> askChartToSave; // empty when cancelled
    };

    explicit TableWindow(QWidget *parent = nullptr);
    ~TableWindow() override;

    // Shows the folder's units, or these files, in place of what was shown: after asking, when
    // there are changes not written.
    bool showFolder(const QString &folder);
    bool showFiles(const QStringList &files);
    // Writes every change, all or none; false, with the reason said, when it could not.
    bool write();
    // Compares the cells with the units of this folder from now on; false, with the reason
    // said, when it cannot be read.
    bool compareWith(const QString &folder);
    // Writes the table's changes as a patch: from the reference when one is compared, otherwise
    // from the files to the edits not yet written. False, with the reason said, when it could not.
    bool savePatch(const QString &path);
    // Shows what the patch would do to every cell; OK makes it, one step of the history. False,
    // with the reason said, when the patch cannot be read.
    bool applyPatch(const QString &path);
    // Merges the mods on the base: their values as changes not written, each conflict tinted,
    // one step of the history. False, with the reason said, when nothing was merged.
    bool mergeMods(const QString &base, const QStringList &mods);
    // The selected conflicts settled with the base's value (0) or a mod's (1 on).
    bool takeFrom(int side);
    bool saveResolution(const QString &path);

    // Adds a computed column after the last, kept for the next run; false, with the reason
    // said, when the name or the formula is refused.
    bool addComputedColumn(const QString &name, const QString &formula);
    // Writes the chart as a picture; false, with the reason said, when it could not.
    bool saveChart(const QString &path);

    // Tab-separated text: one value into every selected cell, or a block at the current cell;
    // all or nothing, each refused cell named.
    bool pasteText(const QString &text);
    // One value, as export writes it, into every selected cell; false, with each refusal said,
    // when any cell refuses it.
    bool setSelected(const QString &value);

    UnitTableModel &units() const { return *model; }
    // The rows as the view shows them, sorted and filtered.
    UnitFilterModel &shownRows() const { return *filter; }
    QTableView *view() const { return table; }
    // The chart's dock, made when first asked for.
    ChartDock &chart();

    Prompts prompts;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Prompts ownDialogs();
    void installCellDelegates();
    // The computed columns and the chart, with their menu entries and their dialogs.
    void showBalanceViews();
    void ownBalanceDialogs();
    void connectActions();
    // Runs one command; a failure it throws is shown, and false returned. Exceptions must not
    // cross Qt's event loop: every command of the window ends here.
    bool runCommand(const std::function<void()> &command);
    bool maybeWriteChanges();
    // The path of every row, in the model's order.
    QStringList shownPaths() const;
    void showUnits(const QStringList &files, const QString &title, const QString &folder);
    void showReferenceState();
    // The Take From menu, Conflicts only and Save Resolution, as the merge shown has them.
    void showMergeState();
    // Takes the cell being edited first, as Return would take it; false when it refuses.
    bool takeCellBeingEdited();
    // Watches the shown folder and files from now on.
    void watchShown();
    // Sorts by the column: ascending, then descending, then the folder's order again.
    void sortBy(int column);

    UnitTableModel *model = nullptr;
    UnitFilterModel *filter = nullptr;
    QTableView *table = nullptr;
    FilterBar *filterBar = nullptr;
    StatusLine *status = nullptr;
    FileWatch *watcher = nullptr;
    std::unique_ptr<TableClipboard> clipboard;
    std::unique_ptr<BulkCommands> bulk;
    std::unique_ptr<TablePatchCommands> patches;
    std::unique_ptr<TableMergeCommands> merges;
    ComputedColumns *computedColumns = nullptr;
    ChartDock *chartDock = nullptr;
    QAction *chartAction = nullptr;
    int sortColumn = -1;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
};
