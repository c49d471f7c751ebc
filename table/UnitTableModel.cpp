#include "table/UnitTableModel.h"

#include "batch/BatchWrite.h"
#include "batch/Csv.h"
#include "batch/UnitColumns.h"
#include "batch/WriteSession.h"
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
#include <QUndoCommand>

#include <algorithm>
#include <map>

// One step of the table's history: the records of some rows before and after it.
class RecordsCommand : public QUndoCommand
{
public:
    RecordsCommand(UnitTableModel &model,
                   const QString &text,
                   std::vector<UnitTableModel::Step> steps)
        : QUndoCommand(text)
        , model(model)
        , steps(std::move(steps))
    {
    }

    void undo() override { model.putRecords(steps, false); }
    void redo() override { model.putRecords(steps, true); }

private:
    UnitTableModel &model;
    std::vector<UnitTableModel::Step> steps;
};

namespace {

// The tint of a cell that differs from its reference: amber, apart from the selection's and
// the changed cells' blue, and light enough for the text on it.
QColor referenceTint()
{
    return QColor(255, 170, 0, 96);
}

} // namespace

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

void UnitTableModel::refreshRow(std::size_t at, const QString &now)
{
    Row &row = rows[at];
    const bool edited = row.unit && row.unit->changed();
    if (!QFileInfo::exists(row.path) && !QFileInfo(row.path).isSymLink()) {
        if (!row.removed) {
            row.removed = true;
            row.diskNote = DiskNote{DiskNote::Kind::Removed, now, {}};
        }
        return;
    }
    if (row.removed || !row.unit) {
        // Back, or readable now: read afresh, edits and all gone with the file.
        Row again = loaded(row.path);
        if (again.unit || again.problem != row.problem || row.removed) {
            again.diskNote = DiskNote{DiskNote::Kind::Reloaded, now, {}};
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
        row.diskNote = DiskNote{DiskNote::Kind::EditsKept, now, {}};
        return;
    }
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
        if (shown.earlier(path))
            continue; // a new name of a file shown already
        const QString name = QFileInfo(path).fileName();
        const auto place = std::find_if(rows.begin(), rows.end(), [&](const Row &row) {
            return NaturalOrder(name, row.name) < 0;
        });
        const int at = int(place - rows.begin());
        beginInsertRows(QModelIndex(), at, at);
        rowIndex.clear();
        Row row = loaded(path);
        row.diskNote = DiskNote{DiskNote::Kind::New, now, {}};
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
    return FieldChanged(fieldOf(column), row.unit->file.record, row.unit->edited);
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
                       : row.name + QStringLiteral(" (") + row.diskNote.text() + QLatin1Char(')');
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
                said += QStringLiteral(": ") + row.diskNote.text();
            return said;
        }
        return QStringLiteral("%1 of %2: %3").arg(caption, row.name, shown());
    case CellNameRole:
        return QStringLiteral("%1 of %2").arg(caption, row.name);
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole: {
        if (!row.unit)
            return row.problem;
        const UnitRecordBytes *theirs = referenceOf(row);
        if (column == FileColumn) {
            QStringList said;
            if (isChanged) {
                qsizetype cells = 0;
                for (int c = 1; c < columnCount(); ++c)
                    cells += changed(row, c) ? 1 : 0;
                said << QStringLiteral("Changed: %1 not written.")
                            .arg(Counted(cells, "cell", "cells"));
            }
            if (!reference.folder().isEmpty() && !theirs) {
                const QString problem = reference.problemFor(row.name);
                said << (problem.isEmpty()
                             ? QStringLiteral("No reference: the reference folder has no %1.")
                                   .arg(QuotedPath(row.name))
                             : QStringLiteral("No reference: ") + Sentence(problem));
            }
            return said.isEmpty() ? QVariant() : said.join(QLatin1Char(' '));
        }
        const UnitColumn &field = fieldOf(column);
        QString said;
        // The prerequisites whole, a name a line, where the cell has room for a few.
        if (role == Qt::ToolTipRole && field.kind == ColumnKind::Prerequisites) {
            said = ExportText(field, row.unit->edited)
                       .split(QLatin1Char(';'))
                       .join(QLatin1Char('\n'));
            if (!said.isEmpty() && (isChanged || differs(row, column)))
                said += QLatin1Char('\n');
        }
        if (isChanged)
            said += QStringLiteral("Changed; the file holds %1")
                        .arg(ShownText(field, row.unit->file.record));
        if (differs(row, column)) {
            QString compared = QStringLiteral("reference ") + ShownText(field, *theirs);
            if (field.kind == ColumnKind::Number) {
                const RecordField &word = NumberBoxes[field.box].field;
                compared += QStringLiteral("; ")
                            + DifferenceText(GetRecordField(row.unit->edited, word),
                                             GetRecordField(*theirs, word));
            }
            said += (said.isEmpty() || said.endsWith(QLatin1Char('\n')) ? QString()
                                                                        : QStringLiteral("; "))
                    + compared;
        } else if (isChanged) {
            said += QLatin1Char('.');
        }
        return said.isEmpty() ? QVariant() : said;
    }
    case SortRole: {
        if (column == FileColumn)
            return row.name;
        if (!row.unit)
            return {};
        const UnitColumn &field = fieldOf(column);
        const UnitRecordBytes &record = row.unit->edited;
        switch (field.kind) {
        case ColumnKind::Number:
            return qint64(GetRecordField(record, NumberBoxes[field.box].field));
        case ColumnKind::List:
        case ColumnKind::Movement: {
            // In list order; a value no entry names after every entry, by its number.
            const std::uint16_t word = GetRecordWord(record, field.list->field.offset);
            const std::optional<std::size_t> entry = field.list->EntryForWord(word);
            return entry ? qint64(*entry) : qint64(field.list->count) + word;
        }
        case ColumnKind::Prerequisites:
            return ExportText(field, record);
        case ColumnKind::Icon:
            return qint64(GetRecordWord(record, Field::IconCode.offset));
        }
        return {};
    }
    case Qt::TextAlignmentRole:
        // Numbers line up by their last digit, as in a spreadsheet; and a number column partly
        // under the file names still shows its digits.
        if (column != FileColumn && row.unit && fieldOf(column).kind == ColumnKind::Number)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::FontRole:
        if (isChanged) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::BackgroundRole:
        if (differs(row, column))
            return referenceTint();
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
    const Row &row = rows[std::size_t(index.row())];
    const UnitColumn &field = fieldOf(index.column());
    undo.push(new RecordsCommand(
        *this,
        QStringLiteral("Set %1 of %2 to %3").arg(field.caption, row.name, ShownText(field, record)),
        {{row.path, unit.edited, record}}));
    return true;
}

int UnitTableModel::rowOf(const QString &path) const
{
    if (rowIndex.isEmpty()) {
        rowIndex.reserve(qsizetype(rows.size()));
        for (std::size_t at = 0; at < rows.size(); ++at)
            rowIndex.insert(rows[at].path, int(at));
    }
    return rowIndex.value(path, -1);
}

void UnitTableModel::putRecords(const std::vector<Step> &steps, bool forward)
{
    int first = rowCount(), last = -1;
    for (const Step &step : steps) {
        const int at = rowOf(step.path);
        if (at < 0 || !rows[std::size_t(at)].unit)
            continue;
        Unit &unit = *rows[std::size_t(at)].unit;
        unit.edited = forward ? Rebased(step.after, step.before, unit.edited)
                              : Rebased(step.before, step.after, unit.edited);
        first = std::min(first, at);
        last = std::max(last, at);
    }
    if (last >= 0)
        emit dataChanged(index(first, 0), index(last, columnCount() - 1));
}

UnitTableModel::Plan UnitTableModel::plan(const QList<CellChange> &changes) const
{
    Plan result;
    std::map<int, UnitRecordBytes> working;
    for (const CellChange &change : changes) {
        if (!(flags(index(change.row, change.column)) & Qt::ItemIsEditable)) {
            ++result.skipped;
            continue;
        }
        const auto [place, isNew]
            = working.try_emplace(change.row, rows[std::size_t(change.row)].unit->edited);
        UnitRecordBytes &record = place->second;
        const UnitColumn &field = fieldOf(change.column);
        UnitRecordBytes trial = record;
        try {
            FieldChange{&field, change.how, change.value}.applyTo(trial);
        } catch (const RecordError &error) {
            result.refusals.append({change.row, change.column, error.message()});
            continue;
        }
        const QString before = ShownText(field, record), after = ShownText(field, trial);
        record = trial;
        if (before != after)
            result.cells.append({change.row, change.column, before, after});
    }
    for (const auto &[row, record] : working) {
        if (record != rows[std::size_t(row)].unit->edited)
            result.records.emplace_back(row, record);
    }
    return result;
}

bool UnitTableModel::apply(const Plan &plan, const QString &text)
{
    if (!plan.refusals.isEmpty())
        return false;
    if (plan.records.empty())
        return true;
    std::vector<Step> steps;
    steps.reserve(plan.records.size());
    for (const auto &[row, record] : plan.records) {
        const Row &shown = rows[std::size_t(row)];
        steps.push_back({shown.path, shown.unit->edited, record});
    }
    undo.push(new RecordsCommand(*this, text, std::move(steps)));
    return true;
}

void UnitTableModel::compareWith(const QString &folder)
{
    reference = ReferenceUnits::load(folder);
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
    if (column == FileColumn || !row.unit)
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
    for (int c = 1; c < columnCount(); ++c) {
        if (differs(rows[std::size_t(row)], c))
            return false;
    }
    return true;
}

void UnitTableModel::reread(int at)
{
    Row &row = rows[std::size_t(at)];
    Row again = loaded(row.path);
    if (!again.unit)
        return; // unreadable now: the edits stay, and a write says why it cannot
    again.unit->edited = Rebased(row.unit->edited, row.unit->file.record, again.unit->file.record);
    again.diskNote = DiskNote::seen(DiskNote::Kind::Reloaded);
    row = std::move(again);
    emit dataChanged(index(at, 0), index(at, columnCount() - 1));
}

UnitTableModel::Plan
UnitTableModel::planReset(const QList<QModelIndex> &cells, ResetTo to, qsizetype *unmatched)
{
    if (to == ResetTo::File) {
        QSet<int> looked;
        for (const QModelIndex &cell : cells) {
            const Row &row = rows[std::size_t(cell.row())];
            if (looked.contains(cell.row()) || !isChanged(row))
                continue;
            looked.insert(cell.row());
            UnitFileState seen = row.unit->file.onDisk;
            if (CompareWithDisk(row.path, seen, row.unit->file.tail) == DiskState::Changed)
                reread(cell.row());
        }
    }
    QList<CellChange> changes;
    QSet<int> without;
    for (const QModelIndex &cell : cells) {
        const Row &row = rows[std::size_t(cell.row())];
        if (cell.column() == FileColumn || !row.unit) {
            changes.append({cell.row(), cell.column(), FieldChange::Set, QString()});
            continue; // counted as skipped
        }
        const UnitRecordBytes *source
            = to == ResetTo::Reference ? referenceOf(row) : &row.unit->file.record;
        if (!source) {
            without.insert(cell.row());
            continue;
        }
        changes.append({cell.row(),
                        cell.column(),
                        FieldChange::Set,
                        ExportText(fieldOf(cell.column()), *source)});
    }
    if (unmatched)
        *unmatched = without.size();
    return plan(changes);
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

std::optional<UnitRecordBytes> UnitTableModel::record(int row) const
{
    const Row &shown = rows.at(std::size_t(row));
    return shown.unit ? std::optional(shown.unit->edited) : std::nullopt;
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

qsizetype UnitTableModel::changedCells() const
{
    qsizetype cells = 0;
    for (const Row &row : rows) {
        if (isChanged(row)) {
            for (int c = 1; c < columnCount(); ++c)
                cells += changed(row, c) ? 1 : 0;
        }
    }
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
            if (row.unit && !row.unit->changed() && row.diskNote.kind == DiskNote::Kind::EditsKept)
                row.diskNote = DiskNote();
        }
    };
    try {
        if (!WriteAskingAboutDiskChanges(units, askWriteOver))
            return false;
    } catch (const RecordError &) {
        forgetNotes();
        unmark(); // those written are written
        throw;
    }
    undo.setClean();
    forgetNotes();
    unmark();
    return true;
}
