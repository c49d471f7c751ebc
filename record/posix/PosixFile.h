#pragma once

// The POSIX file calls that the save and the load share, each failure thrown through
// SystemFile::fail.

#include "record/SystemFile.h"

#include <QByteArray>
#include <QString>

#include <utility>

#include <fcntl.h>
#include <sys/stat.h>

namespace SystemFile {

// What every open of a unit file adds: no blocking on a FIFO swapped in, no controlling
// terminal from a device, nothing left open across an exec.
inline constexpr int UnitFileOpenFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
// All twelve mode bits: the permissions, set-user, set-group and sticky.
inline constexpr mode_t AllModeBits = 07777;

// The reason errno gives, in words.
QString systemReason();

// Closes a descriptor when it goes out of scope, unless released.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1)
        : fd(fd)
    {
    }
    ~Descriptor() { reset(); }
    Descriptor(Descriptor &&other) noexcept
        : fd(other.release())
    {
    }
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        if (this != &other) {
            reset();
            fd = other.release();
        }
        return *this;
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return fd; }
    int release() { return std::exchange(fd, -1); }
    void reset();

private:
    int fd;
};

// Opens path for reading as a unit file is opened, judging nothing: gives -1 with errno set on
// failure.
int openForReading(const QString &path);

// Opens without blocking, then judges what was opened rather than the path, so that nothing
// swapped in between (a FIFO, a device) can be read. Gives the descriptor.
int openRegularFile(const QString &path, int flags, const char *verb);

struct stat fileStatus(int fd, const QString &path);
UnitFileIdentity identityOf(const struct stat &st);

// What a save needs of the file that is there already: a regular file its owner may write.
void requireSaveTarget(const QString &path, const struct stat &st);

// The whole file, read from its start whatever the descriptor's position.
QByteArray readAll(int fd, const QString &path);
// Writes all of bytes at the start of the file; a short write is retried, so that the system
// gives its reason for the next one.
void writeAllAt(int fd, const QByteArray &bytes, const QString &path);
void syncFile(int fd, const QString &path);
// Makes a rename in the folder last through a power cut.
void syncFolder(const QString &folder, const QString &path);

} // namespace SystemFile
