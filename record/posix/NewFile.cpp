#include "record/posix/NewFile.h"

#include "record/StagedCopy.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>

#include <unistd.h>

using namespace SystemFile;

namespace {

// A free-looking name for a copy of target; O_EXCL, link() or the rename's check tells whether
// it is free.
QString candidateName(const QString &target, CopyState state)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    for (int i = 0; i < StagedCopySuffixLength; ++i)
        suffix += QLatin1Char(letters[QRandomGenerator::global()->bounded(36)]);
    return StagedCopyPath(target, suffix, state);
}

} // namespace

bool NewFile::create(const QString &target, mode_t mode)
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
    // No unnamed files here (FUSE file systems, some network ones): a named one from the start,
    // under a name that says it is unfinished until finish() has it synced and renamed.
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = candidateName(target, CopyState::Partial);
        fd = Descriptor(::open(QFile::encodeName(name).constData(),
                               O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC,
                               mode));
        if (fd.get() >= 0)
            return true;
        name.clear();
        if (errno == EACCES || errno == EPERM)
            return false;
        if (errno != EEXIST)
            break;
    }
    fail("write", target, systemReason());
}

namespace {

// Renames from to a free complete copy's name of target and gives that name; never over a file
// that is there.
QString renameToCompleteCopy(const QString &from, const QString &target)
{
    const QByteArray source = QFile::encodeName(from);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = candidateName(target, CopyState::Complete);
        const QByteArray native = QFile::encodeName(candidate);
        if (::renameat2(
                AT_FDCWD, source.constData(), AT_FDCWD, native.constData(), RENAME_NOREPLACE)
            == 0) {
            return candidate;
        }
        if (errno == EEXIST)
            continue;
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
            fail("write", target, systemReason());
        // A file system that cannot refuse to replace (as FUSE drivers may): look first. The
        // random name makes a race with another save of the same file all but impossible.
        struct stat there
        {
        };
        if (::lstat(native.constData(), &there) == 0)
            continue;
        if (::rename(source.constData(), native.constData()) == 0)
            return candidate;
        fail("write", target, systemReason());
    }
    fail("write", target, qt_error_string(EEXIST));
}

} // namespace

void NewFile::finish(const QString &target)
{
    if (name.isEmpty()) {
        // Unnamed until now: linked in under its complete name, which link() never replaces.
        const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fd.get());
        for (int attempt = 0; attempt < 100 && name.isEmpty(); ++attempt) {
            const QString candidate = candidateName(target, CopyState::Complete);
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
    } else {
        // Written and synced under its unfinished name: only now is it named complete.
        name = renameToCompleteCopy(name, target);
    }
    if (::close(fd.release()) != 0)
        fail("write", target, systemReason());
}

void NewFile::discard()
{
    fd.reset();
    if (!name.isEmpty())
        ::unlink(QFile::encodeName(std::exchange(name, QString())).constData());
}
