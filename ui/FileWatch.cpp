/*
 * Keeps one watcher on a file and its folder, and passes both kinds of notice on as the same
 * signal.
 */
#include "ui/FileWatch.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QStringList>

FileWatch::FileWatch(QObject *parent)
    : QObject(parent)
{
}

void FileWatch::watch(const QString &path)
{
    if (!watcher) {
        watcher = new QFileSystemWatcher(this);
        connect(watcher, &QFileSystemWatcher::fileChanged, this, &FileWatch::changed);
        connect(watcher, &QFileSystemWatcher::directoryChanged, this, &FileWatch::changed);
    }
    const QStringList paths{path, QFileInfo(path).absolutePath()};
    const QStringList watched = watcher->files() + watcher->directories();
    for (const QString &old : watched) {
        if (!paths.contains(old))
            watcher->removePath(old);
    }
    for (const QString &wanted : paths) {
        // Adds back a path the watcher has dropped. A missing file is skipped; its folder still
        // reports its return, and the next call adds it.
        if (!watched.contains(wanted) && QFileInfo::exists(wanted))
            watcher->addPath(wanted);
    }
}
