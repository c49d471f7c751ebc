/*
 * Puts functions with the C library's names ahead of the library's own, so that calls in this
 * process arrive here first. Each looks up the real function once, on its first call, then asks
 * the shared flags in FaultInjection whether to report an error or pass the call on unchanged. A
 * test sets the flags before the call it aims at.
 */
#include "support/FaultInjection.h"

#include <cerrno>

#include <dlfcn.h>
#include <sys/types.h>

namespace {

// RTLD_NEXT searches only the objects after this one, so the lookup passes over the wrapper
// itself; finding the wrapper would make it call itself without end.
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
    return FaultInjection::strikes(FaultInjection::failFsync) ? injected() : real(fd);
}

int fdatasync(int fd)
{
    static auto *real = next<int(int)>("fdatasync");
    return FaultInjection::strikes(FaultInjection::failFsync) ? injected() : real(fd);
}

int rename(const char *from, const char *to)
{
    static auto *real = next<int(const char *, const char *)>("rename");
    return FaultInjection::strikes(FaultInjection::failRename) ? injected() : real(from, to);
}

int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned flags)
{
    static auto *real = next<int(int, const char *, int, const char *, unsigned)>("renameat2");
    return FaultInjection::strikes(FaultInjection::failRename)
               ? injected()
               : real(fromDir, from, toDir, to, flags);
}

ssize_t pwrite(int fd, const void *buffer, size_t count, off_t offset)
{
    static auto *real = next<ssize_t(int, const void *, size_t, off_t)>("pwrite");
    if (const std::function<void()> hook = FaultInjection::beforePwrite)
        hook(); // a copy, so that the hook may unset itself
    // The drop is asked about before the failure, so when both would strike the caller is told of
    // success.
    if (FaultInjection::strikes(FaultInjection::dropPwrite))
        return ssize_t(count); // lost, as a file system that does not keep it would lose it
    return FaultInjection::strikes(FaultInjection::failPwrite) ? injected()
                                                               : real(fd, buffer, count, offset);
}

ssize_t pwrite64(int fd, const void *buffer, size_t count, off_t offset)
{
    static auto *real = next<ssize_t(int, const void *, size_t, off_t)>("pwrite64");
    if (const std::function<void()> hook = FaultInjection::beforePwrite)
        hook(); // a copy, so that the hook may unset itself
    if (FaultInjection::strikes(FaultInjection::dropPwrite))
        return ssize_t(count); // lost, as a file system that does not keep it would lose it
    return FaultInjection::strikes(FaultInjection::failPwrite) ? injected()
                                                               : real(fd, buffer, count, offset);
}

// The real close runs first, so the descriptor is gone even when an error is reported. This fault
// does not go through strikes(), so sparedCalls neither delays it nor is used up by it.
int close(int fd)
{
    static auto *real = next<int(int)>("close");
    const int result = real(fd);
    return FaultInjection::failClose && result == 0 ? injected() : result;
}

int fchmod(int fd, mode_t mode)
{
    static auto *real = next<int(int, mode_t)>("fchmod");
    return FaultInjection::strikes(FaultInjection::failFchmod) ? injected() : real(fd, mode);
}
}
