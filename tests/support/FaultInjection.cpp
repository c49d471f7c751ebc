#include "support/FaultInjection.h"

#include <cerrno>

#include <dlfcn.h>

namespace {

template<typename Function>
Function *next(const char *name)
{
    return reinterpret_cast<Function *>(::dlsym(RTLD_NEXT, name));
}

int injected()
{
    errno = EIO;
    return -1;
}

} // namespace

extern "C" {

int fsync(int fd)
{
    static auto *real = next<int(int)>("fsync");
    return FaultInjection::failFsync ? injected() : real(fd);
}

int fdatasync(int fd)
{
    static auto *real = next<int(int)>("fdatasync");
    return FaultInjection::failFsync ? injected() : real(fd);
}

int rename(const char *from, const char *to)
{
    static auto *real = next<int(const char *, const char *)>("rename");
    return FaultInjection::failRename ? injected() : real(from, to);
}

int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned flags)
{
    static auto *real = next<int(int, const char *, int, const char *, unsigned)>("renameat2");
    return FaultInjection::failRename ? injected() : real(fromDir, from, toDir, to, flags);
}
}
