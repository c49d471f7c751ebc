#include "table/TableActions.h"

#include "table/ColumnLayout.h"

#include <QAction>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QStyle>
#include <QTableView>
#include <QUndoStack>
#include <QUndoView>

namespace {

// The menu owns the action it makes. The text is read as UTF-8 because some titles hold an
// ellipsis character, while the name must stay Latin-1; code can find the action by that name
// however the title is worded.
QAction *namedAction(QMenu *menu, const char *text, const char *name)
{
    QAction *action = menu->addAction(QString::fromUtf8(text));
    action->setObjectName(QLatin1String(name));
    return action;
}

} // namespace

// The order of the calls is the order of the menus on the bar. Call it once for a window: a second
// run would add the three menus again and point the fields at the new actions.
void TableActions::createActions(QMainWindow &window, QUndoStack &history, QTableView &table)
{
    createFileMenu(window);
    createEditMenu(window, history);
    createViewMenu(window, history, table);
}

void TableActions::createFileMenu(QMainWindow &window)
{
    QMenu *fileMenu = window.menuBar()->addMenu(QStringLiteral("&File"));
    openFolderAction = namedAction(fileMenu, "&Open Folder…", "OpenFolder");
    openFolderAction->setShortcut(QKeySequence::Open);
    compareAction = namedAction(fileMenu, "&Compare With Folder…", "CompareWithFolder");
    writeAction = namedAction(fileMenu, "&Write", "Write");
    writeAction->setShortcut(QKeySequence::Save);
    fileMenu->addSeparator();
    savePatchAction = namedAction(fileMenu, "Save Changes as &Patch…", "SaveChangesAsPatch");
    applyPatchAction = namedAction(fileMenu, "&Apply Patch…", "ApplyPatch");
    mergeAction = namedAction(fileMenu, "&Merge Mods…", "MergeMods");
    saveResolutionAction = namedAction(fileMenu, "Save &Resolution…", "SaveResolution");
    saveResolutionAction->setEnabled(false);
    fileMenu->addSeparator();
    quitAction = namedAction(fileMenu, "&Quit", "Quit");
    quitAction->setShortcut(QKeySequence::Quit);
}

void TableActions::createEditMenu(QMainWindow &window, QUndoStack &history)
{
    QMenu *editMenu = window.menuBar()->addMenu(QStringLiteral("&Edit"));
    undoAction = history.createUndoAction(&window, QStringLiteral("&Undo"));
    undoAction->setObjectName(QStringLiteral("Undo"));
    undoAction->setShortcut(QKeySequence::Undo);
    redoAction = history.createRedoAction(&window, QStringLiteral("&Redo"));
    redoAction->setObjectName(QStringLiteral("Redo"));
    redoAction->setShortcut(QKeySequence::Redo);
    editMenu->addAction(undoAction);
    editMenu->addAction(redoAction);
    editMenu->addSeparator();
    copyAction = namedAction(editMenu, "&Copy", "Copy");
    copyAction->setShortcut(QKeySequence::Copy);
    pasteAction = namedAction(editMenu, "&Paste", "Paste");
    pasteAction->setShortcut(QKeySequence::Paste);
    editMenu->addSeparator();
    setAction = namedAction(editMenu, "&Set…", "Set");
    adjustAction = namedAction(editMenu, "&Adjust…", "Adjust");
    editMenu->addSeparator();
    resetToReferenceAction = namedAction(editMenu, "Reset to &Reference", "ResetToReference");
    resetToFileAction = namedAction(editMenu, "Reset to &File", "ResetToFile");
    editMenu->addSeparator();
    takeFromMenu = editMenu->addMenu(QStringLiteral("Ta&ke From"));
    takeFromMenu->setObjectName(QStringLiteral("TakeFrom"));
    takeFromMenu->setEnabled(false);
}

void TableActions::createViewMenu(QMainWindow &window, QUndoStack &history, QTableView &table)
{
    viewMenu = window.menuBar()->addMenu(QStringLiteral("&View"));
    findAction = namedAction(viewMenu, "&Filter by File Name", "FindFile");
    findAction->setShortcut(QKeySequence::Find);
    formulaFilterAction = namedAction(viewMenu, "Filter by Fo&rmula", "FilterByFormula");
    changedOnlyAction = namedAction(viewMenu, "C&hanged only", "ChangedOnly");
    changedOnlyAction->setCheckable(true);
    differencesOnlyAction = namedAction(viewMenu, "&Differences only", "DifferencesOnly");
    differencesOnlyAction->setCheckable(true);
    differencesOnlyAction->setEnabled(false);
    conflictsOnlyAction = namedAction(viewMenu, "C&onflicts only", "ConflictsOnly");
    conflictsOnlyAction->setCheckable(true);
    conflictsOnlyAction->setEnabled(false);
    sortAction = namedAction(viewMenu, "&Sort by This Column", "SortByColumn");
    viewMenu->addMenu((new ColumnLayout(table, &window))->menu());
    addColumnAction = namedAction(viewMenu, "Add Col&umn…", "AddColumn");
    removeColumnMenu = viewMenu->addMenu(QStringLiteral("Re&move Column"));
    removeColumnMenu->setObjectName(QStringLiteral("RemoveColumn"));
    viewMenu->addSeparator();

    historyDock = new QDockWidget(QStringLiteral("History"), &window);
    historyDock->setObjectName(QStringLiteral("HistoryDock"));
    auto *historyView = new QUndoView(&history, historyDock);
    historyView->setObjectName(QStringLiteral("History"));
    historyView->setAccessibleName(QStringLiteral("History"));
    historyView->setEmptyLabel(QStringLiteral("As read"));
    historyView->setCleanIcon(window.style()->standardIcon(QStyle::SP_DialogSaveButton));
    historyDock->setWidget(historyView);
    window.addDockWidget(Qt::RightDockWidgetArea, historyDock);
    historyDock->hide();
    historyAction = historyDock->toggleViewAction();
    historyAction->setText(QStringLiteral("His&tory"));
    historyAction->setObjectName(QStringLiteral("ShowHistory"));
    viewMenu->addAction(historyAction);
}
