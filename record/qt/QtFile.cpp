#include "record/qt/QtFile.h"

#include <QDateTime>
#include <QFile>

#include <cerrno>

namespace SystemFile {

namespace {

const QString NotRegular = QStringLiteral("Not a regular file (a pipe, device or socket)");

qint64 nanoseconds(const QDateTime &time)
{
    return time.toMSecsSinceEpoch() * 1000000;
}

} // namespace

UnitFileIdentity identityOfPath(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return {0,
            0,
            info.size(),
            nanoseconds(info.lastModified()),
            nanoseconds(info.metadataChangeTime())};
}

void requireSaveTarget(const QString &path, const QFileInfo &info)
{
    if (info.isDir())
        fail("write", path, qt_error_string(EISDIR));
    if (!info.isFile())
        fail("write", path, NotRegular);
    // A file its owner may not write is meant to stay as it is, whoever could write it anyway.
    if (!info.permission(QFileDevice::WriteOwner))
        fail("write", path, QStringLiteral("The file is read-only"));
}

QByteArray readUnitFile(const QString &path, UnitFileIdentity &identity)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        fail("open",
             path,
             info.isDir() ? QStringLiteral("Is a folder, not a unit file") : NotRegular);
    identity = identityOfPath(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail("open", path, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        fail("read", path, file.errorString());
    return bytes;
}

bool isMissing(const QString &path)
{
    return !QFileInfo::exists(path);
}

void requireWritable(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        fail("write", path, qt_error_string(ENOENT));
    requireSaveTarget(path, info);
    if (!info.isWritable())
        fail("write", path, qt_error_string(EACCES));
}

QByteArray fileKey(const QString &path)
{
    // Qt names no inode: the canonical path tells another spelling and a symbolic link, not a
    // hard link, which this backend then writes as a file of its own.
    return QFileInfo(path).canonicalFilePath().toUtf8();
}

void allowManyOpenFiles()
{
    // Nothing to raise: Qt's save holds no file open from staging to commit.
}

} // namespace SystemFile
