#pragma once

// Small helpers the tests share: whole files in and out, and UnitRecord as bytes.

#include "record/UnitRecord.h"

#include <QByteArray>
#include <QFile>
#include <QTest>

#include <algorithm>

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The file's bytes, or a marker that no file's bytes can equal.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

inline QByteArray recordBytes()
{
    return QByteArray(reinterpret_cast<const char *>(UnitRecord.data()), UnitRecordSize);
}

inline void setRecordBytes(const QByteArray &bytes)
{
    std::copy_n(bytes.constData(), UnitRecordSize, UnitRecord.begin());
}

// Stores a big-endian word into a file's bytes, as the editor would at that field.
inline void putWord(QByteArray &bytes, RecordField field, int value)
{
    bytes[qsizetype(field.offset)] = char(value >> 8);
    bytes[qsizetype(field.offset) + 1] = char(value);
}
