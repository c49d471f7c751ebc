/*
 * Keeps the one open unit file in globals: a load splits the file into its record and the tail
 * after it, and a save joins the two again at the same path. A load must have succeeded before a
 * save or a comparison with the disk, and both check that first. Reading goes through SystemFile
 * and writing through UnitSave, which updates the remembered state so that the next save is judged
 * against what this program last wrote.
 */
#include "record/UnitFile.h"

#include "record/SystemFile.h"
#include "record/UnitRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>

using namespace SystemFile;

QString UnitFileName;
QByteArray UnitFileTail;
UnitFileState UnitFileOnDisk;

namespace {

QString byteCount(qint64 n)
{
    return n == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(n);
}

} // namespace

UnitFileContents ReadUnitFile(const QString &path)
{
    UnitFileIdentity identity;
    const QByteArray bytes = SystemFile::readUnitFile(path, identity);
    // A file of exactly 92 bytes passes and gets an empty tail; one of 91 must stop here, because
    // the copy below reads 92 bytes without checking.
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
                   const AgreedBytes &agreed)
{
    // The expected state is passed as an optional built from a copy of onDisk, so this path never
    // saves without one.
    UnitSave save(path, record, tail, onDisk, agreed);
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
    SystemFile::requireWritable(path);
}

DiskState UnitFileDiskState()
{
    RequireOpenUnitFile();
    // Not a pure query: when the bytes match, this renews the identity in UnitFileOnDisk.
    return CompareWithDisk(UnitFileName, UnitFileOnDisk, UnitFileTail);
}

void SaveUnitFile(const AgreedBytes &agreed)
{
    RequireOpenUnitFile();
    WriteUnitFile(UnitFileName, UnitRecord, UnitFileTail, UnitFileOnDisk, agreed);
}
