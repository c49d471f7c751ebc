#pragma once

// What a window says of a file that another program changed, removed or added since it was
// read: a state and the time it was seen, from which the one text is made, so that a program
// asks the state, never its text.

#include <QString>

struct DiskNote
{
    enum class Kind {
        None,
        Reloaded,    // read again: the file had no edits
        EditsKept,   // the file changed; the edits shown are kept, and a write asks
        NotReloaded, // the file changed but could not be read again (reason)
        Removed,     // the file is gone
        New,         // a file new in the folder
    };
    Kind kind = Kind::None;
    QString at;     // the time of day it was seen
    QString reason; // why it could not be read again

    static DiskNote seen(Kind kind, const QString &reason = QString());

    // "Reloaded: changed on disk at 14:05:09", "Changed on disk", …; empty for None.
    QString text() const;
    bool isEmpty() const { return kind == Kind::None; }
    bool operator==(const DiskNote &other) const;
    bool operator!=(const DiskNote &other) const { return !(*this == other); }
};
