#pragma once

#include <QObject>
#include <QString>

class QFileSystemWatcher;

// Watches one file, and its folder for a file renamed over it, and says "changed" whenever
// either changes. It knows nothing of what the file holds or who shows it.
class FileWatch : public QObject
{
    Q_OBJECT

public:
    explicit FileWatch(QObject *parent = nullptr);

    // Watches path and its folder from now on, instead of whatever was watched before. Called
    // again after each change: a file replaced by a rename is no longer watched.
    void watch(const QString &path);

signals:
    void changed();

private:
    QFileSystemWatcher *watcher = nullptr; // made with the first watch: it costs at start-up
};
