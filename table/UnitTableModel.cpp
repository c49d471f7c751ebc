#include "table/UnitTableModel.h"

#include "batch/BatchWrite.h"
#include "batch/UnitColumns.h"
#include "batch/WriteSession.h"
#include "record/QuotedText.h"
#include "record/RecordError.h"
#include "record/SaveRules.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>

// Column 1 is field 0, because the file name takes the column before the fields. The file column
// must not be passed: its index would be -1.
const UnitColumn &UnitTableModel::fieldOf(int column)
{
    return UnitColumns()[column - 1];
}

UnitTableModel::UnitTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

UnitTableModel::Row UnitTableModel::loaded(const QString &path)
{
    Row row{path, QFileInfo(path).fileName(), std::nullopt, QString(), DiskNote(), false};
    try {
        row.unit = LoadUnit(path);
    } catch (const RecordError &error) {
        // A file that cannot be read still gets its row, with no unit and the reason in problem.
        // Other exceptions go on to the caller.
        row.problem = error.message();
    }
    return row;
}

void UnitTableModel::open(const QStringList &files)
{
    openRows(files, QString());
}

void UnitTableModel::openFolder(const QString &folder)
{
    openRows(UnitFilesIn(folder), folder);
}

void UnitTableModel::openRows(const QStringList &files, const QString &folder)
{
    beginResetModel();
    undo.clear();
    putMergeState({});
    rowIndex.clear();
    shownFolder = folder; // before the reset ends, for whoever asks what is shown then
    rows.clear();
    rows.reserve(std::size_t(files.size()));
    shownOnce.clear();
    // One file, one row: another spelling, a link or a hard link of a file shown already is
    // said, not shown again, so that a Write never writes one file twice.
    SameFiles seen;
    for (const QString &path : files) {
        if (const SameFiles::Place *earlier = seen.earlier(path)) {
            shownOnce << QStringLiteral("%1 is %2 under another name.")
                             .arg(QuotedPath(path), QuotedPath(earlier->path));
            continue;
        }
        rows.push_back(loaded(path));
    }
    endResetModel();
}

QString UnitTableModel::diskNote(int row) const
{
    return rows.at(std::size_t(row)).diskNote.text();
}

int UnitTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows.size());
}

int UnitTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : fieldColumns() + int(computed.size());
}

bool UnitTableModel::changed(const Row &row, int column) const
{
    if (!row.unit || row.removed || isComputed(column))
        return false;
    if (column == FileColumn)
        return row.unit->changed();
    return FieldChanged(fieldOf(column), row.unit->file.record, row.unit->edited);
}

int UnitTableModel::rowOf(const QString &path) const
{
    // Built at the first question after an open, so that later ones need no walk through the rows.
    // A path that is not shown gives -1.
    if (rowIndex.isEmpty()) {
        rowIndex.reserve(qsizetype(rows.size()));
        for (std::size_t at = 0; at < rows.size(); ++at)
            rowIndex.insert(rows[at].path, int(at));
    }
    return rowIndex.value(path, -1);
}

void UnitTableModel::compareWith(const QString &folder)
{
    // Loaded before anything is announced: if it throws, the earlier reference stays and no signal
    // goes out.
    reference = ReferenceUnits::load(folder);
    // Without rows the last index would be row -1, which is not valid.
    if (!rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    emit referenceChanged();
}

void UnitTableModel::stopComparing()
{
    reference = ReferenceUnits();
    if (!rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    emit referenceChanged();
}

const UnitRecordBytes *UnitTableModel::referenceOf(const Row &row) const
{
    return reference.folder().isEmpty() ? nullptr : reference.recordFor(row.name);
}

bool UnitTableModel::differs(const Row &row, int column) const
{
    if (column == FileColumn || isComputed(column) || !row.unit)
        return false;
    const UnitRecordBytes *theirs = referenceOf(row);
    const UnitColumn &field = fieldOf(column);
    return theirs && ExportText(field, row.unit->edited) != ExportText(field, *theirs);
}

qsizetype UnitTableModel::unitsWithReference() const
{
    return std::count_if(
        rows.begin(), rows.end(), [this](const Row &row) { return row.unit && referenceOf(row); });
}

bool UnitTableModel::hasReference(int row) const
{
    const Row &shown = rows.at(std::size_t(row));
    return shown.unit && referenceOf(shown);
}

bool UnitTableModel::equalsReference(int row) const
{
    if (!hasReference(row))
        return false;
    for (int c = 1; c < fieldColumns(); ++c) {
        if (differs(rows[std::size_t(row)], c))
            return false;
    }
    return true;
}

const QString &UnitTableModel::path(int row) const
{
    return rows.at(std::size_t(row)).path;
}

std::optional<UnitRecordBytes> UnitTableModel::record(int row) const
{
    const Row &shown = rows.at(std::size_t(row));
    return shown.unit ? std::optional(shown.unit->edited) : std::nullopt;
}

std::optional<QByteArray> UnitTableModel::fileBytes(int row, bool edited) const
{
    const Row &shown = rows.at(std::size_t(row));
    if (!shown.unit || shown.removed)
        return std::nullopt;
    // The bytes of the file after its record, the tail, are the same in both cases; only the
    // record changes.
    return SavedBytes(edited ? shown.unit->edited : shown.unit->file.record, shown.unit->file.tail);
}

bool UnitTableModel::readable(int row) const
{
    return rows.at(std::size_t(row)).unit.has_value();
}

bool UnitTableModel::rowChanged(int row) const
{
    const Row &shown = rows.at(std::size_t(row));
    return isChanged(shown);
}

qsizetype UnitTableModel::changedCellsOf(const Row &row) const
{
    qsizetype cells = 0;
    if (isChanged(row)) {
        for (int c = 1; c < fieldColumns(); ++c)
            cells += changed(row, c) ? 1 : 0;
    }
    return cells;
}

qsizetype UnitTableModel::changedCells() const
{
    qsizetype cells = 0;
    for (const Row &row : rows)
        cells += changedCellsOf(row);
    return cells;
}

qsizetype UnitTableModel::changedFiles() const
{
    return std::count_if(rows.begin(), rows.end(), &UnitTableModel::isChanged);
}

QStringList UnitTableModel::changedOnDisk() const
{
    std::vector<const Unit *> units;
    for (const Row &row : rows) {
        if (isChanged(row))
            units.push_back(&*row.unit);
    }
    QStringList names;
    for (const QString &path : ChangedOnDisk(units))
        names << QFileInfo(path).fileName();
    return names;
}

bool UnitTableModel::write(const AskWriteOver &askWriteOver)
{
    // Pointers into the rows, so that the writer works on the table's own units. No row may be
    // added or removed while they are in use.
    std::vector<Unit *> units;
    for (Row &row : rows) {
        if (isChanged(row))
            units.push_back(&*row.unit);
    }
    if (units.empty())
        return true;
    const auto unmark = [&] {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    };
    // What was seen on disk is said no more of the files that now hold the table's bytes.
    const auto forgetNotes = [&] {
        for (Row &row : rows) {
            // Only where the unit no longer counts as changed, which means it was written. A file
            // the write did not reach keeps its note.
            if (row.unit && !row.unit->changed() && row.diskNote.kind == DiskNote::Kind::EditsKept)
                row.diskNote = DiskNote();
        }
    };
    try {
        // False leaves the history, the notes and the marks as they were.
        if (!WriteAskingAboutDiskChanges(units, askWriteOver))
            return false;
    } catch (const RecordError &) {
        // Some files may have been written before the failure, so their notes and marks are
        // brought up to date. The history is not set clean, as other edits may remain, and the
        // caller still gets the reason.
        forgetNotes();
        unmark(); // those written are written
        throw;
    }
    undo.setClean();
    forgetNotes();
    unmark();
    return true;
}
