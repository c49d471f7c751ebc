#pragma once

// The table's commands as actions, in its menus (File, Edit, View) with their standard keys, and
// the history beside the table. Only made and placed here; the window wires each to its command.

class ColumnLayout;
class QAction;
class QDockWidget;
class QMainWindow;
class QMenu;
class QTableView;
class QUndoStack;

struct TableActions
{
    // Makes the actions, the menus and the history dock on the window.
    void createActions(QMainWindow &window, QUndoStack &history, QTableView &table);

    QAction *openFolderAction = nullptr;
    QAction *compareAction = nullptr;
    QAction *writeAction = nullptr;
    QAction *savePatchAction = nullptr;
    QAction *applyPatchAction = nullptr;
    QAction *mergeAction = nullptr;
    QAction *saveResolutionAction = nullptr;
    QAction *quitAction = nullptr;
    QAction *undoAction = nullptr;
    QAction *redoAction = nullptr;
    QAction *copyAction = nullptr;
    QAction *pasteAction = nullptr;
    QAction *setAction = nullptr;
    QAction *adjustAction = nullptr;
    QAction *resetToReferenceAction = nullptr;
    QAction *resetToFileAction = nullptr;
    QMenu *takeFromMenu = nullptr; // a mod's name or the base's, after a merge
    QAction *findAction = nullptr;
    QAction *formulaFilterAction = nullptr;
    QAction *changedOnlyAction = nullptr;
    QAction *differencesOnlyAction = nullptr;
    QAction *conflictsOnlyAction = nullptr;
    QAction *sortAction = nullptr;
    QAction *addColumnAction = nullptr;
    QMenu *removeColumnMenu = nullptr; // a computed column's name each
    QMenu *viewMenu = nullptr;
    QAction *historyAction = nullptr;
    QDockWidget *historyDock = nullptr;

private:
    void createFileMenu(QMainWindow &window);
    void createEditMenu(QMainWindow &window, QUndoStack &history);
    void createViewMenu(QMainWindow &window, QUndoStack &history, QTableView &table);
};
