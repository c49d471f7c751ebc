// The model's rows against the disk: a unit another program changed, removed or added, seen
// and said, its edits kept.

#include "record/QuotedText.h"
#include "table/UnitTableModel.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

// Rows are brought in step with their files, one at a time, and then with the folder's list.
// refreshRow decides what becomes of one row and emits no signal; its callers do that.
// refreshFolder runs last because insertNewFile shifts the rows, after which the path table made
// in refresh is good only for asking whether a path was known. One clock time is taken at the
// start and shared by the notes of the whole pass.
void UnitTableModel::refreshRow(std::size_t at, const QString &now)
{
    Row &row = rows[at];
    const bool edited = row.unit && row.unit->changed();
    // A link whose target is missing does not exist by the first test, so the second keeps it from
    // being taken for a removed file.
    if (!QFileInfo::exists(row.path) && !QFileInfo(row.path).isSymLink()) {
        // The note is set only once, so it keeps the time the loss was first seen.
        if (!row.removed) {
            row.removed = true;
            row.diskNote = DiskNote{DiskNote::Kind::Removed, now, {}};
        }
        return;
    }
    if (row.removed || !row.unit) {
        // Back, or readable now: read afresh, edits and all gone with the file.
        Row again = loaded(row.path);
        // A row that is still unreadable for the same reason is left alone, so it gets no new note
        // on each refresh.
        if (again.unit || again.problem != row.problem || row.removed) {
            again.diskNote = DiskNote{DiskNote::Kind::Reloaded, now, {}};
            row = std::move(again);
        }
        return;
    }
    UnitFileState seen = row.unit->file.onDisk;
    if (CompareWithDisk(row.path, seen, row.unit->file.tail) != DiskState::Changed) {
        // Only the identity is taken over from the compared copy; the rest of the state stays as
        // it was.
        row.unit->file.onDisk.identity = seen.identity;
        return;
    }
    if (edited) {
        // The unit keeps its old file state, so the change on disk is still there to be found by
        // later comparisons.
        row.diskNote = DiskNote{DiskNote::Kind::EditsKept, now, {}};
        return;
    }
    // The row is replaced even if this read fails; it then has no unit and shows the problem
    // instead.
    Row again = loaded(row.path);
    again.diskNote = DiskNote{DiskNote::Kind::Reloaded, now, {}};
    row = std::move(again);
}

void UnitTableModel::refresh()
{
    QStringList all;
    for (const Row &row : rows)
        all << row.path;
    refresh(all, true);
}

void UnitTableModel::refresh(const QStringList &paths, bool folderToo)
{
    const QString now = ClockTime();
    QHash<QString, std::size_t> rowOf;
    rowOf.reserve(qsizetype(rows.size()));
    for (std::size_t at = 0; at < rows.size(); ++at)
        rowOf.insert(rows[at].path, at);
    for (const QString &path : paths) {
        const auto found = rowOf.constFind(path);
        if (found == rowOf.constEnd())
            continue;
        const std::size_t at = *found;
        // The note, the removed mark and the record are kept from before the call, so views are
        // told only about a row where one of them changed.
        const DiskNote before = rows[at].diskNote;
        const bool wasRemoved = rows[at].removed;
        const std::optional<UnitRecordBytes> shown
            = rows[at].unit ? std::optional(rows[at].unit->edited) : std::nullopt;
        refreshRow(at, now);
        const Row &row = rows[at];
        const std::optional<UnitRecordBytes> after
            = row.unit ? std::optional(row.unit->edited) : std::nullopt;
        if (row.diskNote != before || row.removed != wasRemoved || after != shown)
            emit dataChanged(index(int(at), 0), index(int(at), columnCount() - 1));
    }
    if (!shownFolder.isEmpty() && folderToo)
        refreshFolder(rowOf, now);
}

void UnitTableModel::refreshFolder(const QHash<QString, std::size_t> &rowOf, const QString &now)
{
    // Files gone from the folder, and new files, each in its place in the order.
    const QStringList listed = UnitFilesIn(shownFolder);
    const QSet<QString> present(listed.begin(), listed.end());
    for (std::size_t at = 0; at < rows.size(); ++at) {
        // Rows already marked as removed are passed by, so they cause no further signals.
        if (!present.contains(rows[at].path) && !rows[at].removed) {
            refreshRow(at, now);
            emit dataChanged(index(int(at), 0), index(int(at), columnCount() - 1));
        }
    }
    SameFiles shown;
    bool shownKnown = false;
    for (const QString &path : listed) {
        if (rowOf.contains(path))
            continue;
        if (!shownKnown) { // looked up only when the folder has a new name
            for (const Row &row : rows)
                shown.earlier(row.path);
            shownKnown = true;
        }
        // Asking also records the path, so a file new under two names gets one row.
        if (!shown.earlier(path)) // else a new name of a file shown already
            insertNewFile(path, now);
    }
}

void UnitTableModel::insertNewFile(const QString &path, const QString &now)
{
    const QString name = QFileInfo(path).fileName();
    // The place is before the first row whose name sorts later, or the end if there is none: with
    // a.wsa and c.wsa shown, b.wsa becomes row 1. This relies on the rows being in that order
    // already.
    const auto place = std::find_if(
        rows.begin(), rows.end(), [&](const Row &row) { return NaturalOrder(name, row.name) < 0; });
    const int at = int(place - rows.begin());
    beginInsertRows(QModelIndex(), at, at);
    // Rows from this place on move down by one, so the stored row numbers are dropped and made
    // again when next needed.
    rowIndex.clear();
    Row row = loaded(path);
    row.diskNote = DiskNote{DiskNote::Kind::New, now, {}};
    rows.insert(rows.begin() + at, std::move(row));
    endInsertRows();
}
