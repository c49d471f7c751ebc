#pragma once

// The metadata a save's new file takes from the file it replaces: owner and group, extended
// attributes, the access ACL and all twelve mode bits.

#include <QString>

#include <sys/stat.h>

// Whether a replacement file written by this process can be given the original's owner and
// group: root can give any; anyone else only their own files, in a group of theirs.
bool MayKeepOwner(const struct stat &original);

// Gives the new file `to` what a user can set on the old one `from` (whose status is old).
// Mode last: a write or a change of owner by an ordinary user clears the set-user and set-group
// bits. False where a piece cannot be given, so that the caller writes in place instead; throws
// for any other failure.
bool CopyMetadata(int from, const struct stat &old, const QString &path, int to);
