#pragma once

#include "record/RecordError.h"

#include <QByteArray>
#include <QString>

// The file the last successful load came from, and the target of every save; empty until then.
extern QString UnitFileName;

// Whatever the loaded file held after the record. A save writes it back after the record, so
// no byte of the file is lost.
extern QByteArray UnitFileTail;

// Reads a unit file into UnitRecord and remembers its path and tail. All or nothing: when it
// throws, UnitRecord, UnitFileTail and UnitFileName are exactly as they were. Anything but a
// regular file is refused, and never blocks the caller.
void LoadUnitFile(const QString &path);

// Whether a load has succeeded, so that there is a file to save to.
bool HasOpenUnitFile();

// Throws UnitFileError saying so when no unit file is open, so there is nowhere to save.
void RequireOpenUnitFile();

// Throws UnitFileError, with the message a save would give, when a save to path could not
// even start: the file is missing, not a regular file, read-only or not writable by this user.
void RequireWritableUnitFile(const QString &path);

// Writes UnitRecord followed by UnitFileTail to UnitFileName, keeping the file's mode, owner and
// group. A file its owner may not write is refused. Normally a complete new file replaces the old
// one, so a failed save leaves the previous file intact; a file with more than one hard link, or
// one whose owner a replacement could not keep, is written in place instead.
void SaveUnitFile();
