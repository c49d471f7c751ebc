/*
 * Loads unit files as pairs of records, one as read and one as edited, and turns the difference
 * between the two into both the report and the list of files to write. Errors from the record code
 * leave here as Failure with a finished sentence, so callers need not know RecordError. A caller
 * loads units, changes their edited records and then calls WriteChanges, which reports first and
 * writes after.
 */
#include "cli/UnitBatch.h"

#include "cli/UnitColumns.h"
#include "record/RecordError.h"

#include <QDir>

QString Sentence(QString message)
{
    if (!message.endsWith(QLatin1Char('.')))
        message += QLatin1Char('.');
    return message;
}

QString ShownPath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

Unit LoadUnit(const QString &path)
{
    try {
        Unit unit{path, ReadUnitFile(path), {}};
        // Both records start equal, so changed() is false until a command alters edited.
        unit.edited = unit.file.record;
        return unit;
    } catch (const RecordError &error) {
        throw Failure{Sentence(error.message())};
    }
}

QList<Unit> LoadUnits(const QStringList &paths)
{
    QList<Unit> units;
    for (const QString &path : paths)
        units << LoadUnit(path);
    return units;
}

QStringList Captions()
{
    QStringList all;
    for (const UnitColumn &column : UnitColumns())
        all << column.caption;
    return all;
}

QStringList ChangedFields(const UnitRecordBytes &before, const UnitRecordBytes &after)
{
    QStringList changes;
    for (const UnitColumn &column : UnitColumns()) {
        // Compares exported text, so a differing byte that no column shows adds no line here,
        // though changed() still sees it.
        const QString old = ExportText(column, before);
        const QString now = ExportText(column, after);
        if (old != now)
            changes << QStringLiteral("%1: %2 -> %3").arg(column.caption, old, now);
    }
    return changes;
}

void RequireWritable(const QString &path)
{
    try {
        RequireWritableUnitFile(path);
    } catch (const RecordError &error) {
        throw Failure{Sentence(error.message())};
    }
}

namespace {

void saveUnit(const Unit &unit)
{
    UnitFileState onDisk = unit.file.onDisk;
    try {
        WriteUnitFile(unit.path, unit.edited, unit.file.tail, onDisk);
    } catch (const RecordError &error) {
        throw Failure{Sentence(error.message())};
    }
}

} // namespace

void WriteChanges(const QList<Unit> &units, bool dryRun, QByteArray &out)
{
    QString said;
    // Points into units, which outlives this list.
    QList<const Unit *> toWrite;
    for (const Unit &unit : units) {
        for (const QString &field : ChangedFields(unit.file.record, unit.edited))
            said += QStringLiteral("%1: %2\n").arg(ShownPath(unit.path), field);
        if (unit.changed())
            toWrite << &unit;
    }
    if (dryRun) {
        said += QStringLiteral("Dry run: %1 of %2 files would be written; nothing was.\n")
                    .arg(toWrite.size())
                    .arg(units.size());
    }
    // The report reaches out before the first write, so it is there even when a write throws.
    out += said.toUtf8();
    if (dryRun)
        return;
    for (qsizetype n = 0; n < toWrite.size(); ++n) {
        try {
            saveUnit(*toWrite[n]);
        } catch (const Failure &failure) {
            // n files precede the failing one: when the third of five fails, n is 2 and the
            // message says 2 of 5.
            throw Failure{QStringLiteral("%1 %2 of %3 changed files were written before it.")
                              .arg(failure.message)
                              .arg(n)
                              .arg(toWrite.size())};
        }
    }
}
