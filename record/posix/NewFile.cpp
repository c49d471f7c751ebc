#include "record/posix/NewFile.h"

#include "record/StagedCopy.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

#include <unistd.h>

using namespace SystemFile;

namespace {

// A free-looking name for a staged copy of target; O_EXCL or link() tells whether it is free.
QString candidateName(const QString &target)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    for (int i = 0; i < StagedCopySuffixLength; ++i)
        suffix += QLatin1Char(letters[QRandomGenerator::global()->bounded(36)]);
    return StagedCopyPath(target, suffix);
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
    // No unnamed files here: a named one from the start.
    name = candidateName(target);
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

void NewFile::finish(const QString &target)
{
    if (name.isEmpty()) {
        const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fd.get());
        for (int attempt = 0; attempt < 100 && name.isEmpty(); ++attempt) {
            const QString candidate = candidateName(target);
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

void NewFile::discard()
{
    fd.reset();
    if (!name.isEmpty())
        ::unlink(QFile::encodeName(std::exchange(name, QString())).constData());
}
