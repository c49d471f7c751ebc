/*
 * Keeps Qt's watcher in step with the wanted paths by removing and adding only the difference. The
 * watcher's signals gather in the pending members, and the first of a batch queues one report that
 * empties them.
 */
#include "record/FileWatch.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

FileWatch::FileWatch(QObject *parent)
    : QObject(parent)
{
}

void FileWatch::watch(const QString &folder, const QStringList &files)
{
    if (!watcher) {
        watcher = new QFileSystemWatcher(this);
        connect(watcher, &QFileSystemWatcher::fileChanged, this, [this](const QString &path) {
            pendingFiles.insert(path);
            reportLater();
        });
        connect(watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
            pendingFolder = true;
            reportLater();
        });
    }
    QStringList paths = files;
    if (!folder.isEmpty())
        paths << folder;
    // Qt stops listing a file once it is renamed or removed, so a replaced file is absent here and
    // is added again below.
    const QStringList watched = watcher->files() + watcher->directories();
    const QSet<QString> wanted(paths.begin(), paths.end());
    QStringList gone;
    for (const QString &path : watched) {
        if (!wanted.contains(path))
            gone << path;
    }
    if (!gone.isEmpty())
        watcher->removePaths(gone);
    const QSet<QString> already(watched.begin(), watched.end());
    QStringList fresh;
    for (const QString &path : paths) {
        if (!already.contains(path) && QFileInfo::exists(path))
            fresh << path;
    }
    if (!fresh.isEmpty())
        watcher->addPaths(fresh);
}

void FileWatch::reportLater()
{
    if (reportPending)
        return;
    reportPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Copied and cleared before the signal goes out, so a change noted while a receiver
            // runs starts a new batch.
            const QStringList files(pendingFiles.begin(), pendingFiles.end());
            const bool folder = pendingFolder;
            pendingFiles.clear();
            pendingFolder = false;
            reportPending = false;
            emit changed(files, folder);
        },
        Qt::QueuedConnection);
}
