#include "record/UnitSave.h"

#include "record/SystemFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <utility>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <acl/libacl.h>
#include <attr/libattr.h>
#endif

bool UnitFileIdentity::operator==(const UnitFileIdentity &other) const
{
    return device == other.device && inode == other.inode && size == other.size
           && modifiedNs == other.modifiedNs && changedNs == other.changedNs;
}

namespace {

QByteArray savedBytes(const UnitRecordBytes &record, const QByteArray &tail)
{
    QByteArray bytes(reinterpret_cast<const char *>(record.data()), qsizetype(record.size()));
    return bytes + tail;
}

bool sameBytes(const QByteArray &onDisk, const UnitRecordBytes &record, const QByteArray &tail)
{
    return onDisk.size() == qsizetype(UnitRecordSize) + tail.size()
           && std::equal(record.begin(),
                         record.end(),
                         reinterpret_cast<const std::uint8_t *>(onDisk.constData()))
           && onDisk.mid(UnitRecordSize) == tail;
}

[[noreturn]] void changedOnDisk(const QString &path)
{
    throw UnitFileChangedError(
        QStringLiteral("Cannot write \"%1\": The file changed on disk since it was read.")
            .arg(QDir::toNativeSeparators(path)));
}

} // namespace

#ifdef Q_OS_UNIX

using namespace SystemFile;

namespace {

// Where a save writes: through a symbolic link to the file it names, so that the link stays.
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

// Whether a replacement file written by this process can be given the original's owner and
// group: root can give any; anyone else only their own files, in a group of theirs.
bool mayKeepOwner(const struct stat &original)
{
    const uid_t user = ::geteuid();
    if (user == 0)
        return true;
    if (original.st_uid != user)
        return false;
    if (original.st_gid == ::getegid())
        return true;
    gid_t groups[256];
    const int count = std::max(::getgroups(256, groups), 0);
    return std::find(groups, groups + count, original.st_gid) != groups + count;
}

// The staged new file: unnamed while it is written, so that a crash leaves nothing; named only
// once it is complete and synced.
class NewFile
{
public:
    // Makes an unnamed file in the target's folder; false when the folder takes no new file
    // from this user.
    bool create(const QString &target, mode_t mode)
    {
#ifdef O_TMPFILE
        // The folder as the target names it: no walk up to the root.
        fd = Descriptor(::open(QFile::encodeName(QFileInfo(target).path()).constData(),
                               O_TMPFILE | O_RDWR | O_CLOEXEC,
                               mode));
        if (fd.get() >= 0)
            return true;
        if (errno == EACCES || errno == EPERM || errno == EROFS)
            return false;
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            fail("write", target, systemReason());
#endif
        // No unnamed files here: a named one from the start.
        name = freeName(target);
        fd = Descriptor(::open(QFile::encodeName(name).constData(),
                               O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC,
                               mode));
        if (fd.get() >= 0)
            return true;
        name.clear();
        if (errno == EACCES || errno == EPERM)
            return false;
        fail("write", target, systemReason());
    }

    int handle() const
    {
        return fd.get();
    }

    // Gives the complete file its hidden name beside the target, and closes it.
    void finish(const QString &target)
    {
        if (name.isEmpty()) {
            const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fd.get());
            for (int attempt = 0; attempt < 100 && name.isEmpty(); ++attempt) {
                const QString candidate = freeName(target);
                if (::linkat(AT_FDCWD,
                             proc.constData(),
                             AT_FDCWD,
                             QFile::encodeName(candidate).constData(),
                             AT_SYMLINK_FOLLOW)
                    == 0) {
                    name = candidate;
                } else if (errno != EEXIST) {
                    fail("write", target, systemReason());
                }
            }
        }
        if (::close(fd.release()) != 0)
            fail("write", target, systemReason());
    }

    const QString &path() const
    {
        return name;
    }

    // Forgets the name once the file has taken the target's place.
    void taken()
    {
        name.clear();
    }

    // Drops the file, named or not.
    void discard()
    {
        fd.reset();
        if (!name.isEmpty())
            ::unlink(QFile::encodeName(std::exchange(name, QString())).constData());
    }

    NewFile() = default;
    ~NewFile()
    {
        discard();
    }
    NewFile(const NewFile &) = delete;
    NewFile &operator=(const NewFile &) = delete;

private:
    // A hidden name beside the target, as the target names its folder. Only the name is kept,
    // since a batch holds thousands of staged files.
    static QString freeName(const QString &target)
    {
        static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        QString suffix;
        for (int i = 0; i < 6; ++i)
            suffix += QLatin1Char(letters[QRandomGenerator::global()->bounded(36)]);
        const QFileInfo info(target);
        return info.path() + QLatin1String("/.") + info.fileName() + QLatin1String(StagedSaveMark)
               + suffix;
    }

    QString name;
    Descriptor fd;
};

// Gives the new file what a user can set on the old one. Mode last: a write or a change of
// owner by an ordinary user clears the set-user and set-group bits. False where a piece cannot
// be given, so that the caller writes in place instead.
bool copyMetadata(int from, const struct stat &old, const QString &path, int to)
{
    const QByteArray native = QFile::encodeName(path);
#ifdef Q_OS_LINUX
    // Every extended attribute the system lets this user read, ACLs left to perm_copy_fd.
    if (::attr_copy_fd(native.constData(), from, native.constData(), to, nullptr, nullptr) != 0)
        return false;
    // The access ACL, which also replaces any the folder's default ACL gave the new file.
    if (::perm_copy_fd(native.constData(), from, native.constData(), to, nullptr) != 0)
        return false;
#else
    Q_UNUSED(from);
    Q_UNUSED(native);
#endif
    const mode_t wanted = old.st_mode & 07777;
    if (::fchmod(to, wanted) != 0) {
        if (errno == EPERM)
            return false;
        fail("write", path, systemReason());
    }
    // The system may drop a set-group bit quietly; then the old file must keep its inode.
    return (fileStatus(to, path).st_mode & 07777) == wanted;
}

} // namespace

struct UnitSave::Staged
{
    QString path;   // as given, for messages
    QString target; // the file itself, through any symbolic link
    UnitRecordBytes record{};
    QByteArray tail;
    std::optional<UnitFileState> expected;
    DiskChange onChange = DiskChange::Refuse;
    Descriptor old; // the file as it is now, open for reading, or for writing in place
    NewFile fresh;
    bool existed = true; // a file was there when the save was prepared
    bool inPlace = false;

    // Whether the file, as it stands (status) and holds (onDisk), is still the one read.
    void checkUnchanged(const struct stat &status, const QByteArray &onDisk) const
    {
        if (!expected || onChange == DiskChange::WriteOver)
            return;
        if (identityOf(status) != expected->identity || !sameBytes(onDisk, expected->record, tail))
            changedOnDisk(path);
    }

    void stageNewFile();
    bool stageReplacement(const struct stat &oldStatus);
    void commitReplacement(UnitFileState &onDisk);
    void commitInPlace(UnitFileState &onDisk);
};

UnitSave::UnitSave(const QString &path,
                   const UnitRecordBytes &record,
                   const QByteArray &tail,
                   const std::optional<UnitFileState> &expected,
                   DiskChange onChange)
    : staged(std::make_unique<Staged>())
{
    Staged &s = *staged;
    s.path = path;
    s.target = resolvedTarget(path);
    s.record = record;
    s.tail = tail;
    s.expected = expected;
    s.onChange = onChange;

    const int fd = ::open(QFile::encodeName(s.target).constData(),
                          O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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
    s.checkUnchanged(status, readAll(fd, path));

    // A replacement would leave the other hard links with the old record, or take the file
    // from its owner; such files are written in place instead.
    s.inPlace = status.st_nlink > 1 || !mayKeepOwner(status) || !s.stageReplacement(status);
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
    const QByteArray bytes = savedBytes(record, tail);
    writeAllAt(fresh.handle(), bytes, path);
    syncFile(fresh.handle(), path);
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
    writeAllAt(fd, savedBytes(record, tail), path);
    if (!copyMetadata(old.get(), oldStatus, path, fd))
        return false;
    syncFile(fd, path);
    fresh.finish(target);
    return true;
}

bool UnitSave::inPlace() const
{
    return staged->inPlace;
}

void UnitSave::commit(UnitFileState &onDisk)
{
    if (staged->inPlace)
        staged->commitInPlace(onDisk);
    else
        staged->commitReplacement(onDisk);
}

void UnitSave::Staged::commitReplacement(UnitFileState &onDisk)
{
    // The last look before the rename: a file another program replaced, rewrote or touched
    // since it was read is not written over.
    if (expected && onChange == DiskChange::Refuse) {
        const Descriptor now(::open(QFile::encodeName(target).constData(),
                                    O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (now.get() < 0 ? errno != ENOENT || existed : !existed)
            changedOnDisk(path);
        if (now.get() >= 0) {
            checkUnchanged(fileStatus(now.get(), path), readAll(now.get(), path));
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
    const QByteArray onDiskNow = readAll(fd, path);
    checkUnchanged(now, onDiskNow);
    const QByteArray bytes = savedBytes(record, tail);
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
    onDisk = {identityOf(written), record};
    // A write by an ordinary user clears the set-user and set-group bits; the owner sets them
    // again.
    if ((written.st_mode & 07777) != (now.st_mode & 07777) && now.st_uid == ::geteuid()) {
        if (::fchmod(fd, now.st_mode & 07777) != 0)
            fail("write", path, systemReason());
        onDisk.identity = identityOf(fileStatus(fd, path));
    }
    syncFile(fd, path);
    if (::close(old.release()) != 0)
        fail("write", path, systemReason());
}

DiskState CompareWithDisk(const QString &path, const UnitFileState &seen, const QByteArray &tail)
{
    const int fd
        = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? DiskState::Gone : DiskState::Changed;
    const Descriptor file(fd);
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || identityOf(st) != seen.identity)
        return DiskState::Changed;
    try {
        return sameBytes(readAll(fd, path), seen.record, tail) ? DiskState::Unchanged
                                                               : DiskState::Changed;
    } catch (const UnitFileError &) {
        return DiskState::Changed;
    }
}

#else // no POSIX file calls: Qt's atomic save alone

#include <QSaveFile>

struct UnitSave::Staged
{
    QString path;
    UnitRecordBytes record{};
    QByteArray tail;
    std::optional<UnitFileState> expected;
    DiskChange onChange = DiskChange::Refuse;
};

UnitSave::UnitSave(const QString &path,
                   const UnitRecordBytes &record,
                   const QByteArray &tail,
                   const std::optional<UnitFileState> &expected,
                   DiskChange onChange)
    : staged(std::make_unique<Staged>(Staged{path, record, tail, expected, onChange}))
{
    if (expected && onChange == DiskChange::Refuse
        && CompareWithDisk(path, *expected, tail) == DiskState::Changed) {
        changedOnDisk(path);
    }
}

bool UnitSave::inPlace() const
{
    return false;
}

void UnitSave::commit(UnitFileState &onDisk)
{
    const Staged &s = *staged;
    QSaveFile file(s.path);
    const QByteArray bytes = savedBytes(s.record, s.tail);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
        || file.write(bytes) != bytes.size() || !file.commit()) {
        fail("write", s.path, file.errorString());
    }
    onDisk = {SystemFile::identityOfPath(s.path), s.record};
}

DiskState CompareWithDisk(const QString &path, const UnitFileState &seen, const QByteArray &tail)
{
    QFile file(path);
    if (!file.exists())
        return DiskState::Gone;
    if (SystemFile::identityOfPath(path) != seen.identity || !file.open(QIODevice::ReadOnly))
        return DiskState::Changed;
    return sameBytes(file.readAll(), seen.record, tail) ? DiskState::Unchanged : DiskState::Changed;
}

#endif

const QString &UnitSave::path() const
{
    return staged->path;
}

UnitSave::~UnitSave() = default;
UnitSave::UnitSave(UnitSave &&) noexcept = default;
UnitSave &UnitSave::operator=(UnitSave &&) noexcept = default;
