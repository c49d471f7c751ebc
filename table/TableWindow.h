#pragma once

// Zarn Unit Table's window: the units of a folder, or of the files given, one row a unit, with
// a menu to open a folder and to write every change, and a status bar that counts them. A
// balance pass works here: undo and redo of every change, one value or one operation for many
// cells, copy and paste with spreadsheets, sorting and filtering, and a second folder, the
// game's as shipped, to compare with and reset to.

#include "table/UnitTableModel.h"
#include "widgets/Questions.h"

#include <QMainWindow>
#include <QSet>

#include <functional>

class QAction;
class QDockWidget;
class QFileSystemWatcher;
class QLabel;
class QLineEdit;
class QTableView;
class UnitFilterModel;
class UnitTableModel;

// The question before writing over other programs' changes, the files' names quoted:
// 2 files have changed on disk since they were read: "a.wsa", "b.wsa". Write over them?
QString DiskChangeQuestion(const QStringList &quotedNames);

class TableWindow : public QMainWindow
{
    Q_OBJECT

public:
    using ChangesAnswer = ::ChangesAnswer; // Write, Discard or Cancel, as the editor asks

    // The dialogs, one value that tests replace.
    struct Prompts
    {
        std::function<QString()> askFolder; // empty when cancelled
        std::function<void(const QString &message)> showFailure;
        std::function<ChangesAnswer()> askAboutChanges;
        // Files changed on disk since they were read: true to write over them.
        std::function<bool(const QStringList &fileNames)> askWriteOver;
        std::function<QString()> askReferenceFolder; // empty when cancelled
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

    // The selected cells, as the table's model has them, in the order the view shows them.
    QList<QModelIndex> selectedCells() const;
    // The selected cells as tab-separated text, on the clipboard.
    void copy();
    // Tab-separated text from the clipboard: one value into every selected cell, or a block at
    // the current cell; all or nothing, each refused cell named.
    void paste();
    bool pasteText(const QString &text);
    // One value, as export writes it, into every selected cell; false, with each refusal said,
    // when any cell refuses it.
    bool setSelected(const QString &value);
    // Set… and Adjust…: the dialog for the selected cells.
    void editSelected(bool adjust);
    void sayHistoryStep(int index);
    void resetSelected(bool toReference);

    UnitTableModel &units() const { return *model; }
    UnitFilterModel &rows() const { return *filter; }
    QTableView *view() const { return table; }

    Prompts prompts;
    QAction *openFolderAction = nullptr;
    QAction *compareAction = nullptr;
    QAction *writeAction = nullptr;
    QAction *undoAction = nullptr;
    QAction *redoAction = nullptr;
    QAction *copyAction = nullptr;
    QAction *pasteAction = nullptr;
    QAction *setAction = nullptr;
    QAction *adjustAction = nullptr;
    QAction *resetToReferenceAction = nullptr;
    QAction *resetToFileAction = nullptr;
    QAction *changedOnlyAction = nullptr;
    QAction *differencesOnlyAction = nullptr;
    QAction *sortAction = nullptr;
    QAction *historyAction = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool maybeWriteChanges();
    void showUnits(const QStringList &files, const QString &title, const QString &folder);
    void installCellDelegates();
    void createMenus();
    void createFilterBar();
    void showStatus();
    void showReferenceStatus();
    // Watches the shown folder and files from now on.
    void watchShown();
    // Sorts by the column: ascending, then descending, then the folder's order again.
    void sortBy(int column);
    // The refusals of a plan as lines: "Row 3, trike.wsa, Cost: sentence".
    QStringList refusalLines(const UnitTableModel::Plan &plan) const;
    int viewRowOf(int modelRow) const;

    UnitTableModel *model = nullptr;
    UnitFilterModel *filter = nullptr;
    QLineEdit *nameFilter = nullptr;
    QDockWidget *historyDock = nullptr;
    QLabel *lastAction = nullptr;
    FieldChange::How lastAdjustment = FieldChange::Multiply; // what Adjust… offers first
    // Where the history stood, to tell an undo or a redo from a new step.
    int historyIndex = 0, historyCount = 0;
    const QUndoCommand *nextRedo = nullptr;
    QLabel *referenceStatus = nullptr;
    int sortColumn = -1;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
    QTableView *table = nullptr;
    QLabel *shownStatus = nullptr;
    QLabel *changeStatus = nullptr;
    QFileSystemWatcher *watcher = nullptr;
    QSet<QString> pendingFiles; // reported changed since the last look
    bool pendingFolder = false;
    bool lookPending = false;
    QString writtenAt;
};
