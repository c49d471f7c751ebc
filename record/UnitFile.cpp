#include "record/UnitFile.h"

#include "record/SystemFile.h"
#include "record/UnitRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace SystemFile;

QString UnitFileName;
QByteArray UnitFileTail;
UnitFileState UnitFileOnDisk;

namespace {

QString byteCount(qint64 n)
{
    return n == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(n);
}

// The file's bytes, and its identity as it was before they were read: a change made during the
// read then shows as a change later.
QByteArray readUnitFile(const QString &path, UnitFileIdentity &identity)
{
#ifdef Q_OS_UNIX
    const Descriptor fd(openRegularFile(path, O_RDONLY, "open"));
    identity = identityOf(fileStatus(fd.get(), path));
    return readAll(fd.get(), path);
#else
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        fail("open",
             path,
             info.isDir() ? QStringLiteral("Is a folder, not a unit file")
                          : QStringLiteral("Not a regular file (a pipe, device or socket)"));
    }
    identity = identityOfPath(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail("open", path, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        fail("read", path, file.errorString());
    return bytes;
#endif
}

} // namespace

UnitFileContents ReadUnitFile(const QString &path)
{
    UnitFileIdentity identity;
    const QByteArray bytes = readUnitFile(path, identity);
    if (bytes.size() < qsizetype(UnitRecordSize)) {
        fail("open",
             path,
             QStringLiteral("The file is %1 long, but a unit file holds at least %2")
                 .arg(byteCount(bytes.size()), byteCount(UnitRecordSize)));
    }
    UnitFileContents contents;
    std::copy_n(bytes.constData(), UnitRecordSize, contents.record.begin());
    contents.tail = bytes.mid(UnitRecordSize);
    contents.onDisk = {identity, contents.record};
    return contents;
}

void WriteUnitFile(const QString &path,
                   const UnitRecordBytes &record,
                   const QByteArray &tail,
                   UnitFileState &onDisk,
                   DiskChange onChange)
{
    UnitSave save(path, record, tail, onDisk, onChange);
    save.commit(onDisk);
}

void LoadUnitFile(const QString &path)
{
    UnitFileContents contents = ReadUnitFile(path);
    // Nothing can fail from here on, so the load takes effect whole.
    UnitRecord = contents.record;
    UnitFileTail = std::move(contents.tail);
    UnitFileOnDisk = contents.onDisk;
    UnitFileName = path;
}

bool HasOpenUnitFile()
{
    return !UnitFileName.isEmpty();
}

void RequireOpenUnitFile()
{
    if (!HasOpenUnitFile()) {
        throw UnitFileError(QStringLiteral("No unit file is open, so there is nowhere to write. "
                                           "Open a unit file first."));
    }
}

void RequireWritableUnitFile(const QString &path)
{
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    struct stat st
    {
    };
    if (::stat(native.constData(), &st) != 0)
        fail("write", path, systemReason());
    requireSaveTarget(path, st);
    if (::access(native.constData(), W_OK) != 0)
        fail("write", path, systemReason());
#else
    const QFileInfo info(path);
    if (!info.isFile() || !info.isWritable())
        fail("write", path, QStringLiteral("The file is not a writable unit file"));
#endif
}

DiskState UnitFileDiskState()
{
    RequireOpenUnitFile();
    return CompareWithDisk(UnitFileName, UnitFileOnDisk, UnitFileTail);
}

void SaveUnitFile(DiskChange onChange)
{
    RequireOpenUnitFile();
    WriteUnitFile(UnitFileName, UnitRecord, UnitFileTail, UnitFileOnDisk, onChange);
}
