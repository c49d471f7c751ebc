#include "record/posix/FileMetadata.h"

#include "record/posix/PosixFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>

#include <unistd.h>
#ifdef Q_OS_LINUX
#include <acl/libacl.h>
#include <attr/libattr.h>
#endif

using namespace SystemFile;

bool MayKeepOwner(const struct stat &original)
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

bool CopyMetadata(int from, const struct stat &old, const QString &path, int to)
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
    const mode_t wanted = old.st_mode & AllModeBits;
    if (::fchmod(to, wanted) != 0) {
        if (errno == EPERM)
            return false;
        fail("write", path, systemReason());
    }
    // The system may drop a set-group bit quietly; then the old file must keep its inode.
    return (fileStatus(to, path).st_mode & AllModeBits) == wanted;
}
