#include "record/UnitSave.h"

#include "record/SaveRules.h"
#include "record/posix/FileMetadata.h"
#include "record/posix/NewFile.h"
#include "record/posix/PosixFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/ioctl.h>
#ifdef Q_OS_LINUX
#include <linux/fs.h>
#endif
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace SystemFile;

namespace {

// The file a save writes: through a symbolic link, the file it names; otherwise the path itself,
// which spares a batch a walk of every folder on the way.
QString resolvedTarget(const QString &path)
{
    struct stat link
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &link) == 0 && !S_ISLNK(link.st_mode))
        return path;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

// Whether the file is the root of a mount of its own (a unit bind-mounted into a sandbox), which
// no rename can replace.
bool isMountPoint(const QString &target, const struct stat &status)
{
#ifdef STATX_ATTR_MOUNT_ROOT
    struct statx x
    {
    };
    if (::statx(AT_FDCWD, QFile::encodeName(target).constData(), 0, STATX_BASIC_STATS, &x) == 0
        && (x.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0) {
        return (x.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    }
#endif
    struct stat folder
    {
    };
    return ::stat(QFile::encodeName(QFileInfo(target).path()).constData(), &folder) == 0
           && folder.st_dev != status.st_dev;
}

// A file flagged immutable or append-only takes neither a rename over it nor a write at its
// start: refused while staging, so that no batch stops half-way on it.
void requireReplaceable(int fd, const QString &path)
{
#ifdef FS_IOC_GETFLAGS
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0
        && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0)
        fail("write", path, qt_error_string(EPERM));
#else
    Q_UNUSED(fd);
    Q_UNUSED(path);
#endif
}

// Whether the file, read back through a descriptor of its own, holds what was written: some FAT
// drivers drop a write made on a descriptor they read first.
bool kept(const QString &target,
          const QString &path,
          const UnitRecordBytes &record,
          const QByteArray &tail)
{
    const Descriptor fd(openRegularFile(target, O_RDONLY, "read back"));
    return SameBytes(readAll(fd.get(), path), record, tail);
}

// Whether target's name still leads to the file whose status is opened.
bool nameLeadsTo(const QString &target, const struct stat &opened)
{
    struct stat there
    {
    };
    return ::stat(QFile::encodeName(target).constData(), &there) == 0
           && there.st_dev == opened.st_dev && there.st_ino == opened.st_ino;
}

// The names in target's folder that lead to the file whose status is held, target's own aside.
QStringList namesOf(const QString &target, const struct stat &held)
{
    const QFileInfo info(target);
    const QDir folder = info.dir();
    QStringList names;
    for (const QString &name :
         folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        struct stat there
        {
        };
        // A FUSE file system keeps a file renamed over while open under such a name until it is
        // closed: not a name that lasts.
        if (name != info.fileName() && !name.startsWith(QLatin1String(".fuse_hidden"))
            && ::lstat(QFile::encodeName(folder.filePath(name)).constData(), &there) == 0
            && there.st_dev == held.st_dev && there.st_ino == held.st_ino) {
            names << target.left(target.size() - info.fileName().size()) + name; // as given
        }
    }
    return names;
}

// Whether a file's owner, group, mode or other metadata may have changed between two looks.
bool metadataMoved(const struct stat &before, const struct stat &now)
{
    return now.st_mode != before.st_mode || now.st_uid != before.st_uid
           || now.st_gid != before.st_gid || now.st_ctim.tv_sec != before.st_ctim.tv_sec
           || now.st_ctim.tv_nsec != before.st_ctim.tv_nsec;
}

// A staged new file, read back before it is named complete: a file system that dropped its
// write must never have an empty file renamed over the unit.
void requireKeptNewFile(int fd, const QString &path, const QByteArray &bytes)
{
    if (readAll(fd, path) != bytes)
        fail("write", path, QStringLiteral("The file system did not keep the new file's bytes"));
}

} // namespace

struct UnitSave::Staged
{
    QString path;   // as given, for messages
    QString target; // the file itself, through any symbolic link
    UnitRecordBytes record{};
    QByteArray tail;
    std::optional<UnitFileState> expected;
    AgreedBytes agreed;
    Descriptor old; // the file as it is now, open for reading, or for writing in place
    NewFile fresh;
    bool existed = true; // a file was there when the save was prepared
    bool inPlace = false;
    struct stat stagedFrom
    {
    }; // the file's status when its metadata went to the new file

    // Whether the file still holds what was read. Only its bytes count: its identity also moves
    // when nothing changed (a touch, a chmod, the node numbers of exFAT, an overlayfs copy-up)
    // and, with a file system's coarse times, may stay when something did.
    void checkUnchanged(const QByteArray &onDisk) const
    {
        if (!MayWriteOver(onDisk, expected, tail, agreed))
            RefuseChangeOnDisk(path);
    }

    void stageNewFile();
    bool stageReplacement(const struct stat &oldStatus);
    void giveMetadataAsNow(int now);
    void commitReplacement(UnitFileState &onDisk);
    void commitInPlace(UnitFileState &onDisk);
};

UnitSave::UnitSave(const QString &path,
                   const UnitRecordBytes &record,
                   const QByteArray &tail,
                   const std::optional<UnitFileState> &expected,
                   const AgreedBytes &agreed)
    : staged(std::make_unique<Staged>())
{
    Staged &s = *staged;
    s.path = path;
    s.target = resolvedTarget(path);
    s.record = record;
    s.tail = tail;
    s.expected = expected;
    s.agreed = agreed;

    const int fd = openForReading(s.target);
    if (fd < 0) {
        if (errno != ENOENT)
            fail("write", path, systemReason());
        // Gone since it was loaded: the save makes it anew, as a new file would be made.
        s.existed = false;
        s.stageNewFile();
        return;
    }
    s.old = Descriptor(fd);
    const struct stat status = fileStatus(fd, path);
    requireSaveTarget(path, status);
    requireReplaceable(fd, path);
    s.checkUnchanged(readAll(fd, path));

    // A replacement would leave the other hard links with the old record, take the file from
    // its owner, or fail on a mount point; such files are written in place instead.
    s.inPlace = status.st_nlink > 1 || isMountPoint(s.target, status) || !MayKeepOwner(status)
                || !s.stageReplacement(status);
    if (s.inPlace) {
        s.fresh.discard();
        s.old = Descriptor(openRegularFile(s.target, O_RDWR, "write"));
    } else {
        s.old = Descriptor(); // the commit looks at the file afresh; a batch holds no descriptor
    }
}

void UnitSave::Staged::stageNewFile()
{
    // The mode any new file gets here, the umask and the folder's default ACL applied.
    if (!fresh.create(target, 0666))
        fail("write", path, qt_error_string(EACCES));
    const QByteArray bytes = SavedBytes(record, tail);
    writeAllAt(fresh.handle(), bytes, path);
    syncFile(fresh.handle(), path);
    requireKeptNewFile(fresh.handle(), path, bytes);
    fresh.finish(target);
}

bool UnitSave::Staged::stageReplacement(const struct stat &oldStatus)
{
    if (!fresh.create(target, 0600))
        return false; // the folder takes no new file: in place
    const int fd = fresh.handle();
    const struct stat now = fileStatus(fd, path);
    if ((now.st_uid != oldStatus.st_uid || now.st_gid != oldStatus.st_gid)
        && ::fchown(fd, oldStatus.st_uid, oldStatus.st_gid) != 0) {
        return false;
    }
    const QByteArray bytes = SavedBytes(record, tail);
    writeAllAt(fd, bytes, path);
    if (!CopyMetadata(old.get(), oldStatus, path, fd))
        return false;
    stagedFrom = oldStatus;
    syncFile(fd, path);
    requireKeptNewFile(fd, path, bytes);
    fresh.finish(target);
    return true;
}

bool UnitSave::inPlace() const
{
    return staged->inPlace;
}

void UnitSave::commit(UnitFileState &onDisk)
{
    const UnitFileState before = onDisk;
    Staged &s = *staged;
    if (s.inPlace)
        s.commitInPlace(onDisk);
    else
        s.commitReplacement(onDisk);
    // What the file system did not keep was not saved: what is on disk is as before.
    if (!kept(s.target, s.path, s.record, s.tail)) {
        onDisk = before;
        ReportWriteNotKept(s.path);
    }
}

void UnitSave::Staged::commitReplacement(UnitFileState &onDisk)
{
    // The last look before the rename: a file another program replaced, rewrote or touched
    // since it was read is not written over.
    if (expected) {
        const Descriptor now(openForReading(target));
        if (now.get() < 0 ? errno != ENOENT || existed : !existed)
            RefuseChangeOnDisk(path);
        if (now.get() >= 0) {
            checkUnchanged(readAll(now.get(), path));
            giveMetadataAsNow(now.get());
        }
    }
    if (::rename(QFile::encodeName(fresh.path()).constData(), QFile::encodeName(target).constData())
        != 0) {
        fail("write", path, systemReason());
    }
    fresh.taken();
    // A rename moves the inode's change time, so the identity is taken after it.
    struct stat now
    {
    };
    if (::stat(QFile::encodeName(target).constData(), &now) == 0)
        onDisk = {identityOf(now), record};
    syncFolder(QFileInfo(target).path(), path);
}

void UnitSave::Staged::giveMetadataAsNow(int now)
{
    // A chmod, chown, ACL or attribute another program gave the file during the save is the
    // file's as it is now, and the new file takes it. A file that has since taken a second name
    // or an owner the new file cannot have must keep its inode: refused, so that the same save
    // again writes it in place.
    const struct stat status = fileStatus(now, path);
    if (!metadataMoved(stagedFrom, status))
        return;
    if (status.st_nlink > 1 || !MayKeepOwner(status))
        RefuseChangeOnDisk(path);
    const Descriptor copy(openRegularFile(fresh.path(), O_RDWR, "write"));
    if (((status.st_uid != stagedFrom.st_uid || status.st_gid != stagedFrom.st_gid)
         && ::fchown(copy.get(), status.st_uid, status.st_gid) != 0)
        || !CopyMetadata(now, status, path, copy.get())) {
        RefuseChangeOnDisk(path);
    }
    syncFile(copy.get(), path);
    stagedFrom = status;
}

namespace {

// A write that would pass the process's file size limit stops at the limit, part way through;
// over the old bytes that is refused before anything is written.
void requireWithinSizeLimit(qsizetype size, const QString &path)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
        && rlim_t(size) > limit.rlim_cur) {
        fail("write", path, qt_error_string(EFBIG));
    }
}

} // namespace

void UnitSave::Staged::commitInPlace(UnitFileState &onDisk)
{
    const int fd = old.get();
    const struct stat now = fileStatus(fd, path);
    // Another program's file renamed over the name since it was opened is not this save's to
    // write, nor is the file the name no longer leads to.
    if (!nameLeadsTo(target, now))
        RefuseChangeOnDisk(path);
    const QByteArray onDiskNow = readAll(fd, path);
    checkUnchanged(onDiskNow);
    const QByteArray bytes = SavedBytes(record, tail);
    if (onDiskNow.size() == bytes.size() && onDiskNow.mid(UnitRecordSize) == tail) {
        // The tail is on disk already: one write of the record, which a kill or a full disk
        // cannot leave half done, since it needs no new space.
        requireWithinSizeLimit(UnitRecordSize, path);
        writeAllAt(fd, bytes.left(UnitRecordSize), path);
    } else {
        // Only once the user chose to write over a changed file: the whole file, as a last resort.
        requireWithinSizeLimit(bytes.size(), path);
        writeAllAt(fd, bytes, path);
        if (::ftruncate(fd, off_t(bytes.size())) != 0)
            fail("write", path, systemReason());
    }
    const struct stat written = fileStatus(fd, path);
    if (!nameLeadsTo(target, written)) {
        // Renamed over while it wrote: the bytes are in the file the name led to, which is
        // synced all the same, and the name's file is the other program's.
        syncFile(fd, path);
        ReportWrittenElsewhere(path, namesOf(target, written));
    }
    onDisk = {identityOf(written), record};
    // A write by an ordinary user clears the set-user and set-group bits; the owner sets them
    // again.
    if ((written.st_mode & AllModeBits) != (now.st_mode & AllModeBits)
        && now.st_uid == ::geteuid()) {
        if (::fchmod(fd, now.st_mode & AllModeBits) != 0)
            fail("write", path, systemReason());
        onDisk.identity = identityOf(fileStatus(fd, path));
    }
    syncFile(fd, path);
    if (::close(old.release()) != 0)
        fail("write", path, systemReason());
}

const QString &UnitSave::path() const
{
    return staged->path;
}

UnitSave::~UnitSave() = default;
UnitSave::UnitSave(UnitSave &&) noexcept = default;
UnitSave &UnitSave::operator=(UnitSave &&) noexcept = default;
