#pragma once

#include "record/RecordError.h"
#include "record/UnitSave.h"

#include <QByteArray>
#include <QString>

// The file the last successful load came from, and the target of every save; empty until then.
extern QString UnitFileName;

// Whatever the loaded file held after the record. A save writes it back after the record, so
// no byte of the file is lost.
extern QByteArray UnitFileTail;

// The open file as it was loaded or last written, so that a save can tell whether another
// program changed it meanwhile.
extern UnitFileState UnitFileOnDisk;

// A unit file as read: its record, whatever follows the record, and the file as it was then.
struct UnitFileContents
{
    UnitRecordBytes record{};
    QByteArray tail;
    UnitFileState onDisk;
};

// Reads a unit file. Anything but a regular file of at least a record is refused with a
// UnitFileError naming the file and the reason, and never blocks the caller.
UnitFileContents ReadUnitFile(const QString &path);

// Writes record + tail to path as a UnitSave does in one go, and updates onDisk, which is the
// file as it was read or last written.
void WriteUnitFile(const QString &path,
                   const UnitRecordBytes &record,
                   const QByteArray &tail,
                   UnitFileState &onDisk,
                   const AgreedBytes &agreed = std::nullopt);

// Reads a unit file into UnitRecord and remembers its path, tail and state on disk. All or
// nothing: when it throws, UnitRecord, UnitFileTail, UnitFileOnDisk and UnitFileName are exactly
// as they were.
void LoadUnitFile(const QString &path);

// Whether a load has succeeded, so that there is a file to save to.
bool HasOpenUnitFile();

// Throws UnitFileError saying so when no unit file is open, so there is nowhere to save.
void RequireOpenUnitFile();

// Throws UnitFileError, with the message a save would give, when a save to path could not
// even start: the file is missing, not a regular file, read-only or not writable by this user.
void RequireWritableUnitFile(const QString &path);

// How the open file on disk compares with UnitFileOnDisk.
DiskState UnitFileDiskState();

// Writes UnitRecord followed by UnitFileTail to UnitFileName through a UnitSave, which keeps
// the file's owner, group, mode, ACL and extended attributes and never leaves it half written.
// A file its owner may not write is refused; so, with UnitFileChangedError, is a file that
// changed on disk since UnitFileOnDisk, unless it holds the bytes the user agreed to write over.
void SaveUnitFile(const AgreedBytes &agreed = std::nullopt);
