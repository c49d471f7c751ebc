#pragma once

// Small helpers the tests share: whole files in and out, UnitRecord as bytes, the state of a
// fresh start, paths that no load accepts, and the message of an expected failure.

#include "record/UnitFile.h"
#include "record/UnitRecord.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTest>

#include <algorithm>
#include <exception>

#include <sys/stat.h>

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The file's inode number, or 0 when there is no file: a file replaced by a rename has a new one.
inline quint64 inodeOf(const QString &path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

// The file's bytes, or a marker that no file's bytes can equal.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Every file of a folder, hidden ones too, with its bytes: to see that nothing was written.
inline QMap<QString, QByteArray> folderBytes(const QString &folder)
{
    QMap<QString, QByteArray> all;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        all.insert(name, readFile(folder + QLatin1Char('/') + name));
    return all;
}

// size bytes that step by step from first (0x30, 0x31, 0x32, ... by default, wrapping past
// 0xFF), each unlike its neighbours, so that a byte moved, swapped or lost shows. All-zero or
// all-0xFF bytes would hide it. A fixture sets its fields over these.
inline QByteArray distinctBytes(qsizetype size, int first = 0x30, int step = 1)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(first + step * i);
    return bytes;
}

inline QByteArray recordBytes()
{
    return UnitRecordAsBytes().toByteArray();
}

inline void setRecordBytes(const QByteArray &bytes)
{
    std::copy_n(bytes.constData(), UnitRecordSize, UnitRecord.begin());
}

// Stores a big-endian word into a file's bytes at offset, as the editor would at that field.
inline void putWord(QByteArray &bytes, std::size_t offset, int value)
{
    bytes[qsizetype(offset)] = char(value >> 8);
    bytes[qsizetype(offset) + 1] = char(value);
}

// UnitRecord, UnitFileName, UnitFileTail and UnitFileOnDisk as at start-up.
inline void resetUnitState()
{
    UnitRecord.fill(0);
    UnitFileName.clear();
    UnitFileTail.clear();
    UnitFileOnDisk = {};
}

// The message of the failure that call throws, or a marker that no message equals.
template<typename Call>
QString messageOf(Call call)
{
    try {
        call();
    } catch (const std::exception &error) {
        return QString::fromStdString(error.what());
    }
    return QStringLiteral("<no failure>");
}

// Makes, in folder, a path of a kind that no load accepts, and gives it: "missing", "short:N"
// (a file of N bytes), "folder", "fifo", "dangling" (a symbolic link to nothing), or a device's
// own path such as "/dev/zero".
inline QString makeBadPath(const QString &folder, const QString &kind)
{
    if (kind.startsWith(QLatin1String("/dev/")))
        return kind;
    const QString path = QDir(folder).filePath("bad " + kind.section(':', 0, 0) + ".wsa");
    if (kind.startsWith(QLatin1String("short:"))) {
        writeFile(path, QByteArray(kind.section(':', 1).toInt(), char(0x5A)));
    } else if (kind == QLatin1String("folder")) {
        QDir().mkdir(path);
    } else if (kind == QLatin1String("fifo")) {
        ::mkfifo(QFile::encodeName(path).constData(), 0600);
    } else if (kind == QLatin1String("dangling")) {
        QFile::link(QDir(folder).filePath("nowhere.wsa"), path);
    }
    return path;
}
