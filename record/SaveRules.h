#pragma once

// What every platform's save shares: the bytes a save writes, the test of a file's bytes
// against what was read, the refusal of a change on disk and the report of a write not kept.

#include "record/UnitRecord.h"
#include "record/UnitSave.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The whole file a save writes: the record, then the tail as it was read.
QByteArray SavedBytes(const UnitRecordBytes &record, const QByteArray &tail);

// The record a file's bytes start with; bytes must hold at least a record.
UnitRecordBytes RecordOfBytes(const QByteArray &bytes);

// Whether onDisk is exactly record followed by tail.
bool SameBytes(const QByteArray &onDisk, const UnitRecordBytes &record, const QByteArray &tail);

// Whether a save may write over a file that holds onDisk: what was read (expected's record and
// tail), or the bytes the user agreed to write over. Without expected, anything.
bool MayWriteOver(const QByteArray &onDisk,
                  const std::optional<UnitFileState> &expected,
                  const QByteArray &tail,
                  const AgreedBytes &agreed);

// Throws the UnitFileChangedError that refuses to write over another program's change.
[[noreturn]] void RefuseChangeOnDisk(const QString &path);

// Throws the UnitFileError that says a written file, read back, does not hold what was written.
[[noreturn]] void ReportWriteNotKept(const QString &path);

// Throws the UnitFileReplacedError that says path was replaced while its new record was
// written in place; holders are the other names of the file that took the record.
[[noreturn]] void ReportWrittenElsewhere(const QString &path, const QStringList &holders);
