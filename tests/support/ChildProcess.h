#pragma once

// Runs a piece of a test in a forked child, so that it can take another user's identity or
// umask without changing the test process, and brings back what it reports.

#include <QByteArray>
#include <QString>

#include <exception>
#include <functional>

#include <grp.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// The unprivileged user and group that root's tests switch to.
inline constexpr uid_t NobodyId = 65534;

inline bool runningAsRoot()
{
    return ::geteuid() == 0;
}

// Who owns what an actor makes: as root, an unprivileged actor is uid 65534; without root there
// is nobody to switch to, so every actor is this process's own user.
inline uid_t actorUser(bool unprivileged)
{
    return unprivileged && runningAsRoot() ? NobodyId : ::geteuid();
}

// Runs body in a child under the umask; with unprivileged (and when this process is root) the
// child first drops every group and becomes uid/gid 65534. Gives body's report, or a line
// saying why the child could not run it.
inline QString runInChild(bool unprivileged, mode_t mask, const std::function<QString()> &body)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return QStringLiteral("<no pipe>");
    const pid_t pid = ::fork();
    if (pid < 0)
        return QStringLiteral("<no fork>");
    if (pid == 0) {
        ::close(fds[0]);
        QByteArray report;
        if (unprivileged && runningAsRoot()
            && (::setgroups(0, nullptr) != 0 || ::setgid(NobodyId) != 0 || ::setuid(NobodyId) != 0
                || ::geteuid() != NobodyId)) {
            report = "<could not switch to uid 65534>";
        } else {
            ::umask(mask);
            try {
                report = body().toUtf8();
            } catch (const std::exception &error) {
                report = QByteArray("<exception: ") + error.what() + '>';
            }
        }
        for (qsizetype done = 0; done < report.size();) {
            const ssize_t n = ::write(fds[1], report.constData() + done, report.size() - done);
            if (n <= 0)
                break;
            done += n;
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray report;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            report.append(buffer, n);
        else if (errno != EINTR)
            break;
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("<child died>");
    return QString::fromUtf8(report);
}
