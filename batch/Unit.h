#pragma once

// A unit file as the tools hold it: loaded as a value, the record as read beside the record as
// a command changes it, and the same file told apart however it is named.

#include "record/UnitFile.h"
#include "record/UnitRecord.h"

#include <QString>
#include <QStringList>

#include <map>

// One unit file, loaded.
struct Unit
{
    QString path;
    UnitFileContents file; // as read
    UnitRecordBytes edited{};

    // Whether a field holds another value than the file: a value typed back is no change.
    bool changed() const;
};

// Loads one file; one that cannot be loaded throws a RecordError naming it.
Unit LoadUnit(const QString &path);

// A file a command takes as its input, a sheet or a patch, whole; one that cannot be opened or
// read throws a RecordError naming it.
QByteArray ReadInputFile(const QString &path);
// A file a command or a window writes as its output (a sheet, a patch, a resolution), whole or
// not at all; one that cannot be written throws a RecordError naming it.
void WriteOutputFile(const QString &path, const QByteArray &bytes);

// Tells the same file apart from another however it is named: through a symbolic link, a
// hard link or another spelling of its path, a file is the one FileKey names.
class SameFiles
{
public:
    // Where a file was first named: its path as given and, in a CSV, the line (0 for none).
    struct Place
    {
        QString path;
        int line = 0;
    };

    // The place that already named the unit's file, or nullptr, when the unit's own place is
    // remembered instead.
    const Place *earlier(const Unit &unit, int line = 0);
    const Place *earlier(const QString &path, int line = 0);

private:
    std::map<QByteArray, Place> placeOf;
};

// The order a file manager gives names: runs of digits by their number (trike2 before trike10),
// the rest without regard to case. Negative, zero or positive, as QString::compare.
int NaturalOrder(const QString &a, const QString &b);

// The unit files of a folder: every *.wsa, in any case, not in subfolders, sorted by name as a
// file manager sorts (trike2 before trike10).
QStringList UnitFilesIn(const QString &folder);

// Throws RecordError, "Cannot VERB "FOLDER": REASON.", unless folder is a folder whose files can
// be listed: a missing folder, a file or an unreadable folder would otherwise list no unit.
void RequireListableFolder(const QString &folder, const QString &verb);
