#pragma once

// What every platform's save shares: the bytes a save writes, the test of a file's bytes
// against what was read, the refusal of a change on disk and the report of a write not kept.

#include "record/UnitRecord.h"

#include <QByteArray>
#include <QString>

// The whole file a save writes: the record, then the tail as it was read.
QByteArray SavedBytes(const UnitRecordBytes &record, const QByteArray &tail);

// Whether onDisk is exactly record followed by tail.
bool SameBytes(const QByteArray &onDisk, const UnitRecordBytes &record, const QByteArray &tail);

// Throws the UnitFileChangedError that refuses to write over another program's change.
[[noreturn]] void RefuseChangeOnDisk(const QString &path);

// Throws the UnitFileError that says a written file, read back, does not hold what was written.
[[noreturn]] void ReportWriteNotKept(const QString &path);
