#pragma once

// The operating system's file calls as the unit file code uses them: each failure thrown as a
// UnitFileError that names the file and the system's reason.

#include "record/RecordError.h"
#include "record/UnitSave.h"

#include <QByteArray>
#include <QString>

#include <utility>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace SystemFile {

// Throws "Cannot VERB "PATH": REASON." as a UnitFileError.
[[noreturn]] void fail(const char *verb, const QString &path, const QString &reason);

#ifdef Q_OS_UNIX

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

#else

UnitFileIdentity identityOfPath(const QString &path);

#endif

} // namespace SystemFile
