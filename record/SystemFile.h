#pragma once

// The operating system's file calls as the unit file code uses them: each failure thrown as a
// UnitFileError that names the file and the system's reason. One implementation a platform:
// posix/PosixFile.cpp with the POSIX calls, qt/QtFile.cpp with Qt's file classes alone.

#include "record/RecordError.h"
#include "record/UnitSave.h"

#include <QByteArray>
#include <QString>

namespace SystemFile {

// Throws "Cannot VERB "PATH": REASON." as a UnitFileError.
[[noreturn]] void fail(const char *verb, const QString &path, const QString &reason);

// The file's bytes, and its identity as it was before they were read: a change made during the
// read then shows as a change later. A folder, or anything but a regular file, is refused.
QByteArray readUnitFile(const QString &path, UnitFileIdentity &identity);

// Whether nothing is at path (a dangling symbolic link counts as nothing).
bool isMissing(const QString &path);

// Refuses what a save may not write: anything but a regular file, a file its owner may not
// write, and a file this user may not write.
void requireWritable(const QString &path);

// Which file path names, as FileKey gives it: the device and inode where the system has them,
// else the canonical path.
QByteArray fileKey(const QString &path);

// Raises the soft limit on open files (often 1024) to the hard one where the system has one: a
// batch holds every file it writes in place open from staging to commit. Every batch write
// raises it first, whichever program runs it.
void allowManyOpenFiles();

} // namespace SystemFile
