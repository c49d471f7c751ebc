#pragma once

#include "record/UnitFile.h"
#include "record/UnitRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The tool's view of unit files: each loaded one as a value, the record as read beside the
// record as the command changes it, and the failure a command stops at.

// Bad input, or a file that could not be read or written; the message is a sentence.
struct Failure
{
    QString message;
};

// The words on the command line were wrong.
struct UsageError
{
    QString message;
};

// A message as a sentence, with its full stop.
QString Sentence(QString message);
QString ShownPath(const QString &path);

// One unit file, loaded.
struct Unit
{
    QString path;
    UnitFileContents file; // as read
    UnitRecordBytes edited{};

    bool changed() const { return edited != file.record; }
};

// Loads each file; the first that cannot be loaded throws a Failure naming it.
Unit LoadUnit(const QString &path);
QList<Unit> LoadUnits(const QStringList &paths);

// The captions of the columns, in window order.
QStringList Captions();

// The fields that differ between two records, each as "caption: before -> after".
QStringList ChangedFields(const UnitRecordBytes &before, const UnitRecordBytes &after);

// Throws a Failure when the file could not be written.
void RequireWritable(const QString &path);

// Says in out what changes in each unit, and writes those that change, unless dryRun; a save
// that fails stops there and says which files were written.
void WriteChanges(const QList<Unit> &units, bool dryRun, QByteArray &out);
