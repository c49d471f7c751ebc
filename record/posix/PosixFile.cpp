/*
 * Opens, checks, reads, writes and syncs unit files through raw descriptors, handing failures to
 * fail with the reason errno gives. A load goes through readUnitFile, which opens the path, judges
 * the opened file by its status, and takes identity and bytes from that one descriptor. A save
 * uses the smaller calls one by one and orders them itself. Reads and writes pass explicit
 * offsets, so they neither use nor move the descriptor's position.
 */
#include "record/posix/PosixFile.h"

#include <QFile>

#include <cerrno>

#include <sys/resource.h>
#include <unistd.h>

namespace SystemFile {

// Reads errno as it stands, so it must run before another call can overwrite it.
QString systemReason()
{
    return qt_error_string(errno);
}

void Descriptor::reset()
{
    // The field becomes -1 before the close, so a second reset or the destructor cannot close a
    // number the system has since reused.
    if (fd >= 0)
        ::close(std::exchange(fd, -1));
}

int openForReading(const QString &path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | UnitFileOpenFlags);
}

int openRegularFile(const QString &path, int flags, const char *verb)
{
    const QByteArray native = QFile::encodeName(path);
    Descriptor fd(::open(native.constData(), flags | UnitFileOpenFlags));
    if (fd.get() < 0)
        fail(verb, path, systemReason());
    const struct stat st = fileStatus(fd.get(), path);
    // Only a read-only open gets this far with a folder; opening one for writing already failed
    // above with EISDIR.
    if (S_ISDIR(st.st_mode))
        fail(verb, path, QStringLiteral("Is a folder, not a unit file"));
    if (!S_ISREG(st.st_mode))
        fail(verb, path, QStringLiteral("Not a regular file (a pipe, device or socket)"));
    // Ownership passes to the caller here; on the throwing paths above, the Descriptor closes the
    // file.
    return fd.release();
}

struct stat fileStatus(int fd, const QString &path)
{
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0)
        fail("read", path, systemReason());
    return st;
}

UnitFileIdentity identityOf(const struct stat &st)
{
    // Times become one count of nanoseconds: 2 s and 5 ns give 2000000005.
    constexpr qint64 billion = 1000000000;
    return {quint64(st.st_dev),
            quint64(st.st_ino),
            qint64(st.st_size),
            qint64(st.st_mtim.tv_sec) * billion + st.st_mtim.tv_nsec,
            qint64(st.st_ctim.tv_sec) * billion + st.st_ctim.tv_nsec};
}

void requireSaveTarget(const QString &path, const struct stat &st)
{
    if (S_ISDIR(st.st_mode))
        fail("write", path, qt_error_string(EISDIR));
    if (!S_ISREG(st.st_mode))
        fail("write", path, QStringLiteral("Not a regular file (a pipe, device or socket)"));
    // Root could write it anyway, but a file its owner may not write is meant to stay as it is.
    if ((st.st_mode & S_IWUSR) == 0)
        fail("write", path, QStringLiteral("The file is read-only"));
}

QByteArray readAll(int fd, const QString &path)
{
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        // The bytes gathered so far are the next offset: a 70000-byte file gives 65536 bytes, then
        // 4464, then 0, which ends the loop.
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, off_t(bytes.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail("read", path, systemReason());
        if (n == 0)
            return bytes;
        bytes.append(buffer, n);
    }
}

void writeAllAt(int fd, const QByteArray &bytes, const QString &path)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes sets no errno, so a full disk is named instead. Nothing here shortens
        // the file: a caller writing fewer bytes than it held must truncate it.
        if (n <= 0)
            fail("write", path, n < 0 ? systemReason() : qt_error_string(ENOSPC));
        done += n;
    }
}

void syncFile(int fd, const QString &path)
{
    if (::fsync(fd) != 0)
        fail("write", path, systemReason());
}

void syncFolder(const QString &folder, const QString &path)
{
    // The path serves only the message. EINVAL is let through, as some file systems cannot sync a
    // folder.
    const Descriptor dir(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A folder that cannot be opened for reading still took the rename.
    if (dir.get() >= 0 && ::fsync(dir.get()) != 0 && errno != EINVAL)
        fail("write", path, systemReason());
}

QByteArray readUnitFile(const QString &path, UnitFileIdentity &identity)
{
    const Descriptor fd(openRegularFile(path, O_RDONLY, "open"));
    // Taken before the read, so a write landing meanwhile can still show as a difference from this
    // identity.
    identity = identityOf(fileStatus(fd.get(), path));
    return readAll(fd.get(), path);
}

bool isMissing(const QString &path)
{
    struct stat st
    {
    };
    // Other errors, such as a folder that may not be searched, do not count as missing. A symbolic
    // link to nothing does, since stat follows links.
    return ::stat(QFile::encodeName(path).constData(), &st) != 0 && errno == ENOENT;
}

void requireWritable(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st
    {
    };
    if (::stat(native.constData(), &st) != 0)
        fail("write", path, systemReason());
    requireSaveTarget(path, st);
    // The mode test above looks only at the owner's bit; this asks the system about this user, and
    // also catches a read-only mount.
    if (::access(native.constData(), W_OK) != 0)
        fail("write", path, systemReason());
}

QByteArray fileKey(const QString &path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    // Symbolic and hard links to one file share a key. The colon keeps device 1, inode 23 apart
    // from device 12, inode 3. A failed stat gives an empty key, which identifies no file.
    return QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino));
}

void allowManyOpenFiles()
{
    rlimit limit{};
    // Raising the soft limit up to the hard one needs no privilege; if it fails, the old limit
    // simply stays.
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace SystemFile
