#pragma once

// The file calls of the platforms with no POSIX calls, in Qt's file classes alone.

#include "record/SystemFile.h"

#include <QFileInfo>
#include <QString>

namespace SystemFile {

// What Qt tells of a file's version: its size, and when its bytes and its metadata last
// changed. No device or inode: two files are told apart by their bytes.
UnitFileIdentity identityOfPath(const QString &path);

// What a save needs of the file that is there already: a regular file its owner may write.
void requireSaveTarget(const QString &path, const QFileInfo &info);

} // namespace SystemFile
