#pragma once

// Zarn Unit Table's window: the units of a folder, or of the files given, one row a unit, with
// a menu to open a folder and to write every change, and a status bar that counts them.

#include "ui/EditorPrompts.h"

#include <QMainWindow>
#include <QSet>

#include <functional>

class CellDelegate;
class QAction;
class QFileSystemWatcher;
class QLabel;
class QTableView;
class UnitTableModel;

// The question before writing over other programs' changes, the files' names quoted:
// 2 files have changed on disk since they were read: "a.wsa", "b.wsa". Write over them?
QString DiskChangeQuestion(const QStringList &quotedNames);

class TableWindow : public QMainWindow
{
    Q_OBJECT

public:
    using ChangesAnswer = ::ChangesAnswer; // the editor's: Write, Discard or Cancel

    // The dialogs, one value that tests replace.
    struct Prompts
    {
        std::function<QString()> askFolder; // empty when cancelled
        std::function<void(const QString &message)> showFailure;
        std::function<ChangesAnswer()> askAboutChanges;
        // Files changed on disk since they were read: true to write over them.
        std::function<bool(const QStringList &fileNames)> askWriteOver;
    };

    explicit TableWindow(QWidget *parent = nullptr);
    ~TableWindow() override;

    // Shows the folder's units, or these files, in place of what was shown: after asking, when
    // there are changes not written.
    bool showFolder(const QString &folder);
    bool showFiles(const QStringList &files);
    // Writes every change, all or none; false, with the reason said, when it could not.
    bool write();

    UnitTableModel &units() const { return *model; }
    QTableView *view() const { return table; }

    Prompts prompts;
    QAction *openFolderAction = nullptr;
    QAction *writeAction = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool maybeWriteChanges();
    void showUnits(const QStringList &files, const QString &title, const QString &folder);
    void showStatus();
    // Watches the shown folder and files from now on.
    void watchShown();

    UnitTableModel *model = nullptr;
    CellDelegate *delegate = nullptr;
    QTableView *table = nullptr;
    QLabel *shownStatus = nullptr;
    QLabel *changeStatus = nullptr;
    QFileSystemWatcher *watcher = nullptr;
    QSet<QString> pendingFiles; // reported changed since the last look
    bool pendingFolder = false;
    bool lookPending = false;
    QString writtenAt;
};
