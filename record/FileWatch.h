#pragma once

// Watches unit files and their folder (for a file renamed over one, or one added or removed),
// and says which changed: the editor's one open file, the table's folder and every file it
// shows. The reports of one turn of the event loop come together, each file once: a batch
// written by another program reports every file. It knows nothing of what the files hold or
// who shows them.

#include <QObject>
#include <QSet>
#include <QStringList>

class QFileSystemWatcher;

class FileWatch : public QObject
{
    Q_OBJECT

public:
    explicit FileWatch(QObject *parent = nullptr);

    // Watches the folder (none when empty) and these files from now on, instead of what was
    // watched before. Called again after each report: a file replaced by a rename is watched
    // no more until then.
    void watch(const QString &folder, const QStringList &files);

signals:
    // The files that changed, and whether the folder did (a file added or removed).
    void changed(const QStringList &files, bool folder);

private:
    void reportLater();

    QFileSystemWatcher *watcher = nullptr; // made with the first watch
    QSet<QString> pendingFiles;
    bool pendingFolder = false;
    bool reportPending = false;
};
