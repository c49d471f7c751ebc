#pragma once

// What the kill tests share: waiting for what a child process does in a folder, by the kernel's
// own events rather than by time, so that a kill lands on an event of the child's whatever the
// machine's speed; and the units they write.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

// A watch on the folder for what a save does there: a staged copy created, a copy renamed over a
// unit file. -1 when the kernel refuses one.
inline int watchSaves(const QString &folder)
{
    const int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch >= 0
        && ::inotify_add_watch(
               watch, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO)
               < 0) {
        ::close(watch);
        return -1;
    }
    return watch;
}

// Waits for the nth event of the kind in the folder; false if the watch saw no such event for
// a minute, which only a hung child would cause.
inline bool waitForEvent(int watch, uint32_t kind, int nth)
{
    alignas(inotify_event) char buffer[64 * 1024];
    int seen = 0;
    while (seen < nth) {
        pollfd ready{watch, POLLIN, 0};
        if (::poll(&ready, 1, 60000) != 1)
            return false;
        const ssize_t n = ::read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            if ((event->mask & kind) != 0)
                ++seen;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    return true;
}

// Reads away the events that are waiting, so that the next wait counts only new ones.
inline void drainEvents(int watch)
{
    alignas(inotify_event) char drain[64 * 1024];
    pollfd ready{watch, POLLIN, 0};
    while (::poll(&ready, 1, 0) == 1 && ::read(watch, drain, sizeof drain) > 0) {
    }
}

// The units a kill test writes: unit00.wsa, unit01.wsa, ..., each a record of its own bytes
// with Cost at offset 22, then a tail that names it, so that a file moved, torn or mixed up shows.
inline QString killUnitName(int i)
{
    return QStringLiteral("unit%1.wsa").arg(i, 2, 10, QLatin1Char('0'));
}

// The name of a complete staged copy of one of those units, which a kill may leave beside it;
// its first capture is the unit's name.
inline constexpr char KillCopyName[] = "^\\.(unit\\d\\d\\.wsa)\\.zarn-save-\\w{6}$";

inline QByteArray killUnitBytes(int i, int cost)
{
    QByteArray bytes(92, char(i));
    bytes[22] = char(cost >> 8);
    bytes[23] = char(cost & 0xFF);
    return bytes + "tail of " + killUnitName(i).toLatin1();
}
