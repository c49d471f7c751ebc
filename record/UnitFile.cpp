#include "record/UnitFile.h"

#include "record/UnitRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <utility>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

QString UnitFileName;
QByteArray UnitFileTail;

namespace {

const char *const NotRegularReason = "Not a regular file (a pipe, device or socket)";
const char *const FolderReason = "Is a folder, not a unit file";

[[noreturn]] void fail(const char *verb, const QString &path, const QString &reason)
{
    QString message = QStringLiteral("Cannot %1 \"%2\": %3")
                          .arg(QLatin1String(verb), QDir::toNativeSeparators(path), reason);
    if (!message.endsWith(QLatin1Char('.')))
        message += QLatin1Char('.'); // every message is a sentence
    throw UnitFileError(message);
}

QString byteCount(qint64 n)
{
    return n == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(n);
}

QByteArray savedBytes()
{
    QByteArray bytes = UnitRecordAsBytes().toByteArray();
    bytes += UnitFileTail;
    return bytes;
}

#ifdef Q_OS_UNIX

QString systemReason()
{
    return qt_error_string(errno);
}

// Closes a descriptor when it goes out of scope, unless released.
class Descriptor
{
public:
    explicit Descriptor(int fd)
        : fd(fd)
    {
    }
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return fd; }
    int release() { return std::exchange(fd, -1); }

private:
    int fd;
};

// Opens without blocking, then judges what was opened rather than the path, so that nothing
// swapped in between (a FIFO, a device) can be read.
int openRegularFile(const QString &path, int flags, const char *verb)
{
    const QByteArray native = QFile::encodeName(path);
    Descriptor fd(::open(native.constData(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        fail(verb, path, systemReason());
    struct stat st
    {
    };
    if (::fstat(fd.get(), &st) != 0)
        fail(verb, path, systemReason());
    if (S_ISDIR(st.st_mode))
        fail(verb, path, QLatin1String(FolderReason));
    if (!S_ISREG(st.st_mode))
        fail(verb, path, QLatin1String(NotRegularReason));
    return fd.release();
}

QByteArray readUnitFile(const QString &path)
{
    const int fd = openRegularFile(path, O_RDONLY, "open");
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        fail("open", path, file.errorString());
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        fail("read", path, file.errorString());
    return bytes;
}

// Writes all of bytes at the start of the file; a short write is retried, so that the system
// gives its reason for the next one.
void writeAllAt(int fd, const QByteArray &bytes, const QString &path)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail("write", path, n < 0 ? systemReason() : qt_error_string(ENOSPC));
        done += n;
    }
}

// Overwrites the file itself: it keeps its inode, and with it its owner, group, mode and every
// hard link, at the cost of not being atomic.
void saveInPlace(const QString &path, const QByteArray &bytes)
{
    Descriptor fd(openRegularFile(path, O_WRONLY, "write"));
    writeAllAt(fd.get(), bytes, path);
    if (::ftruncate(fd.get(), off_t(bytes.size())) != 0 || ::fsync(fd.get()) != 0)
        fail("write", path, systemReason());
    if (::close(fd.release()) != 0)
        fail("write", path, systemReason());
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
    const int count = ::getgroups(256, groups);
    return std::find(groups, groups + std::max(count, 0), original.st_gid)
           != groups + std::max(count, 0);
}

// What a save needs of the file that is there already.
void requireSaveTarget(const QString &path, const struct stat &st)
{
    if (S_ISDIR(st.st_mode))
        fail("write", path, qt_error_string(EISDIR));
    if (!S_ISREG(st.st_mode))
        fail("write", path, QLatin1String(NotRegularReason));
    // Root could write it anyway, but a file its owner may not write is meant to stay as it is.
    if ((st.st_mode & S_IWUSR) == 0)
        fail("write", path, QStringLiteral("The file is read-only"));
}

#endif

// Gives the new file the old one's owner, group and mode; false, with the new file dropped, when
// the owner or group cannot be given.
bool keepOwnerAndMode(QSaveFile &file, const void *original)
{
#ifdef Q_OS_UNIX
    if (!original)
        return true;
    const auto &old = *static_cast<const struct stat *>(original);
    struct stat now
    {
    };
    if (::fstat(file.handle(), &now) != 0) {
        const QString reason = systemReason();
        file.cancelWriting();
        fail("write", file.fileName(), reason);
    }
    // With the direct-write fallback the handle is the old file itself, which keeps all.
    if (now.st_dev == old.st_dev && now.st_ino == old.st_ino)
        return true;
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid)
        && ::fchown(file.handle(), old.st_uid, old.st_gid) != 0) {
        file.cancelWriting();
        return false;
    }
    // After the owner, since a change of owner clears the set-user and set-group bits.
    if (::fchmod(file.handle(), old.st_mode & 07777) != 0) {
        const QString reason = systemReason();
        file.cancelWriting();
        fail("write", file.fileName(), reason);
    }
#else
    Q_UNUSED(file);
    Q_UNUSED(original);
#endif
    return true;
}

// Writes a new file beside the old one and renames it over it only once it is complete and
// synced, so that a failure or a crash leaves the old file whole. Returns false, having
// written nothing, when the new file could not be given the old one's owner and group.
bool saveAtomically(const QString &path, const QByteArray &bytes, const void *original)
{
    QSaveFile file(path);
    // A folder that cannot take a temporary file still lets a writable file be saved in place.
    file.setDirectWriteFallback(true);
    // Unbuffered, so that a short write (a full disk) shows in write()'s result: a buffered
    // QSaveFile can lose it on the way to commit() and report success for a truncated file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail("write", path, file.errorString());

    if (!keepOwnerAndMode(file, original))
        return false;

    // A short write is no failure yet; the next write on the rest tells the reason.
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            const QString reason = file.errorString();
            file.cancelWriting();
            fail("write", path, reason);
        }
        done += n;
    }
#ifdef Q_OS_UNIX
    // commit() syncs but ignores the result; a file system that reports a lost write only
    // here must not have the old file replaced.
    if (::fsync(file.handle()) != 0) {
        const QString reason = systemReason();
        file.cancelWriting();
        fail("write", path, reason);
    }
#endif
    if (!file.commit())
        fail("write", path, file.errorString());
    return true;
}

} // namespace

void LoadUnitFile(const QString &path)
{
#ifdef Q_OS_UNIX
    const QByteArray bytes = readUnitFile(path);
#else
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        fail("open", path, QLatin1String(info.isDir() ? FolderReason : NotRegularReason));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail("open", path, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        fail("read", path, file.errorString());
#endif
    if (bytes.size() < qsizetype(UnitRecordSize)) {
        fail("open",
             path,
             QStringLiteral("The file is %1 long, but a unit file holds at least %2")
                 .arg(byteCount(bytes.size()), byteCount(UnitRecordSize)));
    }

    // Nothing can fail from here on, so the load takes effect whole.
    std::copy_n(bytes.constData(), UnitRecordSize, UnitRecord.begin());
    UnitFileTail = bytes.mid(UnitRecordSize);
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
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    struct stat st
    {
    };
    if (::stat(native.constData(), &st) != 0)
        fail("write", path, systemReason());
    requireSaveTarget(path, st);
    if (::access(native.constData(), W_OK) != 0)
        fail("write", path, systemReason());
#else
    const QFileInfo info(path);
    if (!info.isFile() || !info.isWritable())
        fail("write", path, QStringLiteral("The file is not a writable unit file"));
#endif
}

void SaveUnitFile()
{
    RequireOpenUnitFile();
    const QString &path = UnitFileName;
    const QByteArray bytes = savedBytes();

#ifdef Q_OS_UNIX
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        if (errno != ENOENT)
            fail("write", path, systemReason());
        // Gone since it was loaded: the save makes it anew.
        saveAtomically(path, bytes, nullptr);
        return;
    }
    requireSaveTarget(path, st);

    // A replacement would leave the other hard links with the old record, or take the file
    // from its owner; such files are written in place instead.
    if (st.st_nlink > 1 || !mayKeepOwner(st) || !saveAtomically(path, bytes, &st))
        saveInPlace(path, bytes);
#else
    saveAtomically(path, bytes, nullptr);
#endif
}
