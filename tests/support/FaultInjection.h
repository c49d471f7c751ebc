#pragma once

// Makes chosen system calls fail for the program that links FaultInjection.cpp, as a failing
// disk or file system would. The calls are the process's own fsync, fdatasync, rename,
// renameat2, pwrite, close and fchmod, which take the place of the C library's for every
// caller, Qt included; and a call made at each pwrite, to hold a save there.

#include <atomic>
#include <functional>

namespace FaultInjection {
inline std::atomic<bool> failFsync{false};  // fsync and fdatasync fail with EIO
inline std::atomic<bool> failRename{false}; // rename and renameat2 fail with EIO
inline std::atomic<bool> failPwrite{false}; // pwrite fails with EIO, having written nothing
inline std::atomic<bool> dropPwrite{false}; // pwrite says all was written, and writes nothing
inline std::atomic<bool> failClose{false};  // close closes, then reports EIO, as NFS may
inline std::atomic<bool> failFchmod{false}; // fchmod fails with EIO
// How many calls a fault lets through before it strikes, so that it hits the nth file of a batch.
inline std::atomic<int> sparedCalls{0};
// Run at every pwrite, before it writes, while set: another program acting while a save is held
// at that call.
inline std::function<void()> beforePwrite;

// Whether a call the flag governs fails now.
inline bool strikes(const std::atomic<bool> &flag)
{
    if (!flag)
        return false;
    if (sparedCalls > 0) {
        --sparedCalls;
        return false;
    }
    return true;
}

// Sets one fault for as long as it lives.
class Fault
{
public:
    explicit Fault(std::atomic<bool> &flag)
        : flag(flag)
    {
        flag = true;
    }
    ~Fault() { flag = false; }
    Fault(const Fault &) = delete;
    Fault &operator=(const Fault &) = delete;

private:
    std::atomic<bool> &flag;
};
} // namespace FaultInjection
