#pragma once

#include "record/RecordError.h"
#include "record/UnitRecord.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// Which file a path names and when its bytes or its metadata last changed. Whether a file
// changed on disk is told by its bytes alone; the identity says which file it is (device and
// inode, for the same file under two names) and is renewed whenever the bytes are found equal.
struct UnitFileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0; // since the epoch
    qint64 changedNs = 0;  // the inode's change time; a rename or a chmod moves it too

    bool operator==(const UnitFileIdentity &other) const;
    bool operator!=(const UnitFileIdentity &other) const { return !(*this == other); }
};

// A unit file as this program last saw it on disk: when it loaded it, or last wrote it.
struct UnitFileState
{
    UnitFileIdentity identity;
    UnitRecordBytes record{}; // the record the file held then; the tail is kept beside it
};

// A save refused because another program changed the file since it was read.
class UnitFileChangedError : public UnitFileError
{
public:
    using UnitFileError::UnitFileError;
};

// A save written in place whose file another program renamed something over while it wrote: the
// new record is in the file the name led to before, and the name leads to the other program's.
class UnitFileReplacedError : public UnitFileError
{
public:
    using UnitFileError::UnitFileError;
};

// A file another program changed, as the user was shown it and agreed to write over: its
// bytes then. A save given them writes over exactly those bytes, besides what was read; a file
// changed again since is refused as any change is. None: only the file as read is written over.
using AgreedBytes = std::optional<QByteArray>;

// How the file at path compares with what was read from it: changed only when its bytes are not
// seen's record followed by tail. When they are, seen takes the file's identity as it is now.
// found, when given, takes the bytes the file holds (empty for one that cannot be read).
enum class DiskState { Unchanged, Changed, Gone };
DiskState CompareWithDisk(const QString &path,
                          UnitFileState &seen,
                          const QByteArray &tail,
                          QByteArray *found = nullptr);

// Which file path names, as a key two names of one file share (another spelling of the path, a
// symbolic link, a hard link where the system knows them); empty when nothing is there.
QByteArray FileKey(const QString &path);

// One save of a unit file in two steps, so that a batch can stage every file before it
// replaces any. Preparing does everything that may fail for want of space, permission or
// metadata; committing only renames the complete new file over the old one, or, for a file that
// must keep its inode, writes the record over the old one.
//
// A new file beside the old one gets the old one's owner, group, access ACL, extended
// attributes and all twelve mode bits before it replaces it. A file that keeps its inode (more
// than one hard link; an owner or any metadata a new file could not be given; a folder that
// takes no new file) is written in place: only the record's bytes, with one write at offset 0,
// provided the file still holds the tail as it was read.
class UnitSave
{
public:
    // Stages the save of record + tail to path. expected is the file as it was read (none: the
    // file is made anew if it is missing, and whatever is there is written over); agreed, what
    // the user agreed to write over besides. Throws UnitFileError, with nothing left on disk.
    UnitSave(const QString &path,
             const UnitRecordBytes &record,
             const QByteArray &tail,
             const std::optional<UnitFileState> &expected,
             const AgreedBytes &agreed = std::nullopt);
    ~UnitSave(); // a save never committed leaves nothing behind
    UnitSave(UnitSave &&) noexcept;
    UnitSave &operator=(UnitSave &&) noexcept;

    // Whether the save keeps the file's inode and writes over its bytes.
    bool inPlace() const;
    // The file, as the caller named it.
    const QString &path() const;

    // Puts the new bytes in place. onDisk is updated as soon as the file holds them, so that it
    // is right even when a later step (a sync, a close) throws.
    void commit(UnitFileState &onDisk);

private:
    struct Staged;
    std::unique_ptr<Staged> staged;
};
