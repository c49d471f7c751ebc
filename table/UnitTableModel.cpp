#include "table/UnitTableModel.h"

#include "batch/BatchWrite.h"
#include "batch/UnitColumns.h"
#include "record/IconCode.h"
#include "record/QuotedText.h"
#include "record/RecordError.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QPalette>
#include <QSet>

#include <algorithm>

namespace {

const UnitColumn &fieldOf(int column)
{
    return UnitColumns()[column - 1];
}

QString counted(qsizetype n, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

} // namespace

UnitTableModel::UnitTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

UnitTableModel::Row UnitTableModel::loaded(const QString &path)
{
    Row row{path, QFileInfo(path).fileName(), std::nullopt, QString(), QString(), false};
    try {
        row.unit = LoadUnit(path);
    } catch (const RecordError &error) {
        row.problem = error.message();
    }
    return row;
}

void UnitTableModel::open(const QStringList &files)
{
    beginResetModel();
    shownFolder.clear();
    rows.clear();
    rows.reserve(std::size_t(files.size()));
    for (const QString &path : files)
        rows.push_back(loaded(path));
    endResetModel();
}

void UnitTableModel::openFolder(const QString &folder)
{
    open(UnitFilesIn(folder));
    shownFolder = folder;
}

const QString &UnitTableModel::diskNote(int row) const
{
    return rows.at(std::size_t(row)).diskNote;
}

void UnitTableModel::refreshRow(std::size_t at, const QString &now)
{
    Row &row = rows[at];
    const bool edited = row.unit && row.unit->changed();
    if (!QFileInfo::exists(row.path) && !QFileInfo(row.path).isSymLink()) {
        if (!row.removed) {
            row.removed = true;
            row.diskNote = QStringLiteral("Removed on disk at ") + now;
        }
        return;
    }
    if (row.removed || !row.unit) {
        // Back, or readable now: read afresh, edits and all gone with the file.
        Row again = loaded(row.path);
        if (again.unit || again.problem != row.problem || row.removed) {
            again.diskNote = QStringLiteral("Reloaded: changed on disk at ") + now;
            row = std::move(again);
        }
        return;
    }
    UnitFileState seen = row.unit->file.onDisk;
    if (CompareWithDisk(row.path, seen, row.unit->file.tail) != DiskState::Changed) {
        row.unit->file.onDisk.identity = seen.identity;
        return;
    }
    if (edited) {
        row.diskNote = QStringLiteral("Changed on disk");
        return;
    }
    Row again = loaded(row.path);
    again.diskNote = QStringLiteral("Reloaded: changed on disk at ") + now;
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
        const QString before = rows[at].diskNote;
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
    if (shownFolder.isEmpty() || !folderToo)
        return;
    // Files gone from the folder, and new files, each in its place in the order.
    const QStringList listed = UnitFilesIn(shownFolder);
    const QSet<QString> present(listed.begin(), listed.end());
    for (std::size_t at = 0; at < rows.size(); ++at) {
        if (!present.contains(rows[at].path) && !rows[at].removed) {
            refreshRow(at, now);
            emit dataChanged(index(int(at), 0), index(int(at), columnCount() - 1));
        }
    }
    for (const QString &path : listed) {
        if (rowOf.contains(path))
            continue;
        const QString name = QFileInfo(path).fileName();
        const auto place = std::find_if(rows.begin(), rows.end(), [&](const Row &row) {
            return NaturalOrder(name, row.name) < 0;
        });
        const int at = int(place - rows.begin());
        beginInsertRows(QModelIndex(), at, at);
        Row row = loaded(path);
        row.diskNote = QStringLiteral("New on disk at ") + now;
        rows.insert(rows.begin() + at, std::move(row));
        endInsertRows();
    }
}

int UnitTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows.size());
}

int UnitTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1 + int(UnitColumns().size());
}

bool UnitTableModel::changed(const Row &row, int column) const
{
    if (!row.unit || row.removed)
        return false;
    if (column == FileColumn)
        return row.unit->changed();
    const UnitColumn &field = fieldOf(column);
    return ExportText(field, row.unit->edited) != ExportText(field, row.unit->file.record);
}

QVariant UnitTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const Row &row = rows[std::size_t(index.row())];
    const int column = index.column();
    const QString caption = column == FileColumn ? QStringLiteral("File") : fieldOf(column).caption;
    const auto shown = [&]() -> QString {
        if (column == FileColumn)
            return row.diskNote.isEmpty()
                       ? row.name
                       : row.name + QStringLiteral(" (") + row.diskNote + QLatin1Char(')');
        if (!row.unit)
            return row.problem;
        return ShownText(fieldOf(column), row.unit->edited);
    };
    const bool isChanged = changed(row, column);

    switch (role) {
    case Qt::DisplayRole:
        return shown();
    case Qt::EditRole:
        if (column == FileColumn || !row.unit)
            return shown();
        return ExportText(fieldOf(column), row.unit->edited);
    case Qt::AccessibleTextRole:
        if (column == FileColumn) {
            QString said = row.name;
            if (!row.unit)
                said += QStringLiteral(": ") + row.problem;
            if (!row.diskNote.isEmpty())
                said += QStringLiteral(": ") + row.diskNote;
            return said;
        }
        return QStringLiteral("%1 of %2: %3").arg(caption, row.name, shown());
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        if (!row.unit)
            return row.problem;
        if (!isChanged)
            return {};
        if (column == FileColumn) {
            qsizetype cells = 0;
            for (int c = 1; c < columnCount(); ++c)
                cells += changed(row, c) ? 1 : 0;
            return QStringLiteral("Changed: %1 not written.").arg(counted(cells, "cell", "cells"));
        }
        return QStringLiteral("Changed; the file holds %1.")
            .arg(ShownText(fieldOf(column), row.unit->file.record));
    case Qt::FontRole:
        if (isChanged) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::BackgroundRole:
        if (isChanged) {
            QColor tint = QGuiApplication::palette().color(QPalette::Highlight);
            tint.setAlpha(48);
            return tint;
        }
        return {};
    case PictureRole: {
        if (column == FileColumn || !row.unit || fieldOf(column).kind != ColumnKind::Icon)
            return {};
        const IconPreview preview
            = PictureForIconCode(GetRecordWord(row.unit->edited, Field::IconCode.offset));
        return preview.enabled ? preview.picture : 0;
    }
    case Qt::ForegroundRole:
        if (!row.unit || row.removed)
            return QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
        return {};
    default:
        return {};
    }
}

QVariant UnitTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        && section >= 0 && section < columnCount()) {
        return section == FileColumn ? QStringLiteral("File") : fieldOf(section).caption;
    }
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return {};
}

Qt::ItemFlags UnitTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // An unreadable row is reached by the keyboard, so that its reason can be read, but never
    // edited.
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const Row &row = rows[std::size_t(index.row())];
    if (index.column() != FileColumn && row.unit && !row.removed)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool UnitTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    Unit &unit = *rows[std::size_t(index.row())].unit;
    UnitRecordBytes record = unit.edited;
    try {
        StoreText(fieldOf(index.column()), value.toString(), record);
    } catch (const RecordError &error) {
        refusal = error.message();
        return false;
    }
    refusal.clear();
    if (record == unit.edited)
        return true;
    unit.edited = record;
    // The cell, and the file name's mark.
    emit dataChanged(this->index(index.row(), FileColumn), index);
    return true;
}

QString UnitTableModel::refusalOf(const QModelIndex &index, const QString &text) const
{
    if (!(flags(index) & Qt::ItemIsEditable))
        return QStringLiteral("This cell cannot be changed.");
    UnitRecordBytes record = rows[std::size_t(index.row())].unit->edited;
    try {
        StoreText(fieldOf(index.column()), text, record);
    } catch (const RecordError &error) {
        return error.message();
    }
    return QString();
}

const QString &UnitTableModel::path(int row) const
{
    return rows.at(std::size_t(row)).path;
}

bool UnitTableModel::readable(int row) const
{
    return rows.at(std::size_t(row)).unit.has_value();
}

qsizetype UnitTableModel::changedCells() const
{
    qsizetype cells = 0;
    for (const Row &row : rows) {
        if (row.unit && !row.removed && row.unit->changed()) {
            for (int c = 1; c < columnCount(); ++c)
                cells += changed(row, c) ? 1 : 0;
        }
    }
    return cells;
}

qsizetype UnitTableModel::changedFiles() const
{
    return std::count_if(rows.begin(), rows.end(), [](const Row &row) {
        return row.unit && !row.removed && row.unit->changed();
    });
}

QStringList UnitTableModel::changedOnDisk() const
{
    QStringList names;
    for (const Row &row : rows) {
        if (!row.unit || row.removed || !row.unit->changed())
            continue;
        UnitFileState seen = row.unit->file.onDisk;
        if (CompareWithDisk(row.path, seen, row.unit->file.tail) == DiskState::Changed)
            names << row.name;
    }
    return names;
}

void UnitTableModel::write(DiskChange onChange)
{
    std::vector<Unit *> units;
    for (Row &row : rows) {
        if (row.unit && !row.removed && row.unit->changed())
            units.push_back(&*row.unit);
    }
    if (units.empty())
        return;
    const auto unmark = [&] {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    };
    // What was seen on disk is said no more of the files that now hold the table's bytes.
    const auto forgetNotes = [&] {
        for (Row &row : rows) {
            if (row.unit && !row.unit->changed()
                && row.diskNote == QLatin1String("Changed on disk"))
                row.diskNote.clear();
        }
    };
    try {
        WriteUnits(units, onChange);
    } catch (const RecordError &) {
        forgetNotes();
        unmark(); // those written are written
        throw;
    }
    forgetNotes();
    unmark();
}
