#include "record/UnitFile.h"

#include "record/UnitRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

QString UnitFileName;
QByteArray UnitFileTail;

namespace {

[[noreturn]] void fail(const char *verb, const QString &path, const QString &reason)
{
    const QString message = QStringLiteral("Cannot %1 \"%2\": %3")
                                .arg(QLatin1String(verb), QDir::toNativeSeparators(path), reason);
    throw UnitFileError(message.toStdString());
}

QString byteCount(qint64 n)
{
    return n == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(n);
}

} // namespace

void LoadUnitFile(const QString &path)
{
    // Look before opening: opening a FIFO would block until some writer came along, and a
    // device could be read forever.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        fail("open",
             path,
             info.isDir() ? QStringLiteral("Is a folder, not a unit file")
                          : QStringLiteral("Not a regular file (a pipe, device or socket)"));
    }

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail("open", path, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        fail("read", path, file.errorString());
    if (bytes.size() < qsizetype(UnitRecordSize)) {
        fail("open",
             path,
             QStringLiteral("The file is %1 long, but a unit file holds at least %2")
                 .arg(byteCount(bytes.size()), byteCount(UnitRecordSize)));
    }

    // Nothing can fail from here on, so the load takes effect whole.
    std::copy_n(bytes.constData(), UnitRecordSize, UnitRecord.begin());
    UnitFileTail = bytes.mid(UnitRecordSize);
    UnitFileName = path;
}

void RequireOpenUnitFile()
{
    if (UnitFileName.isEmpty()) {
        throw UnitFileError("No unit file is open, so there is nowhere to write. "
                            "Open a unit file first.");
    }
}

void SaveUnitFile()
{
    RequireOpenUnitFile();

    QSaveFile file(UnitFileName);
    // A folder that cannot take a temporary file still lets a writable file be saved in place.
    file.setDirectWriteFallback(true);
    // Unbuffered, so that a short write (a full disk) shows in write()'s result: a buffered
    // QSaveFile can lose it on the way to commit() and report success for a truncated file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail("write", UnitFileName, file.errorString());

    QByteArray bytes(reinterpret_cast<const char *>(UnitRecord.data()), UnitRecordSize);
    bytes += UnitFileTail;
    // A short write is no failure yet; the next write on the rest tells the reason.
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            const QString reason = file.errorString();
            file.cancelWriting();
            fail("write", UnitFileName, reason);
        }
        done += n;
    }
#ifdef Q_OS_UNIX
    // commit() syncs but ignores the result; a file system that reports a lost write only
    // here must not have the old file replaced.
    if (::fsync(file.handle()) != 0) {
        const QString reason = qt_error_string(errno);
        file.cancelWriting();
        fail("write", UnitFileName, reason);
    }
#endif
    if (!file.commit())
        fail("write", UnitFileName, file.errorString());
}
