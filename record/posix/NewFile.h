#pragma once

// A save's staged new file: unnamed while it is written, where the system allows, so that a
// crash leaves nothing; elsewhere named as an unfinished copy. Given a complete copy's name
// beside the file it is to replace only once it is written and synced.

#include "record/posix/PosixFile.h"

#include <QString>

#include <sys/types.h>

class NewFile
{
public:
    NewFile() = default;
    ~NewFile() { discard(); }
    NewFile(const NewFile &) = delete;
    NewFile &operator=(const NewFile &) = delete;

    // Makes the file in the target's folder; false when the folder takes no new file from this
    // user. Throws for any other failure.
    bool create(const QString &target, mode_t mode);

    int handle() const { return fd.get(); }

    // Gives the complete, synced file a complete copy's name beside the target, and closes it.
    void finish(const QString &target);

    const QString &path() const { return name; }

    // Forgets the name once the file has taken the target's place.
    void taken() { name.clear(); }

    // Drops the file, named or not.
    void discard();

private:
    // Only the name is kept, since a batch holds thousands of staged files.
    QString name;
    SystemFile::Descriptor fd;
};
