// The model's cells, one small function a role: what a cell shows, what an edit starts from,
// what a screen reader and the tooltip say, how it sorts and how it looks.

#include "batch/FieldChange.h"
#include "batch/Formula.h"
#include "batch/UnitColumns.h"
#include "record/IconCode.h"
#include "record/QuotedText.h"
#include "table/CellTints.h"
#include "table/UnitTableModel.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>

QVariant UnitTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const Row &row = rows[std::size_t(index.row())];
    const int column = index.column();
    if (isComputed(column))
        return computedData(row, column, role);
    switch (role) {
    case Qt::DisplayRole:
        return shownText(row, column);
    case Qt::EditRole:
        if (column == FileColumn || !row.unit)
            return shownText(row, column);
        return ExportText(fieldOf(column), row.unit->edited);
    case Qt::AccessibleTextRole:
        return spokenText(row, column);
    case CellNameRole:
        return QStringLiteral("%1 of %2").arg(captionOf(column), row.name);
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole: {
        const QString said = column == FileColumn ? fileNote(row) : cellNote(row, column, role);
        return said.isEmpty() ? QVariant() : said;
    }
    case SortRole:
        return sortValue(row, column);
    case Qt::TextAlignmentRole:
        // Numbers line up by their last digit, as in a spreadsheet; and a number column partly
        // under the file names still shows its digits.
        if (column != FileColumn && row.unit && fieldOf(column).kind == ColumnKind::Number)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::FontRole:
        return changed(row, column) ? boldFont() : QVariant();
    case Qt::BackgroundRole:
        return tint(row, column);
    case PictureRole:
        return picture(row, column);
    case Qt::ForegroundRole:
        if (!row.unit || row.removed)
            return QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
        return {};
    default:
        return {};
    }
}

QString UnitTableModel::captionOf(int column) const
{
    if (isComputed(column))
        return computed[std::size_t(column - fieldColumns())].name;
    return column == FileColumn ? QStringLiteral("File") : fieldOf(column).caption;
}

QString UnitTableModel::shownText(const Row &row, int column) const
{
    // The file column is tested before the unit, so an unreadable file still shows its name here
    // and its problem in the field columns.
    if (column == FileColumn)
        return row.diskNote.isEmpty()
                   ? row.name
                   : row.name + QStringLiteral(" (") + row.diskNote.text() + QLatin1Char(')');
    if (!row.unit)
        return row.problem;
    return ShownText(fieldOf(column), row.unit->edited);
}

QString UnitTableModel::spokenText(const Row &row, int column) const
{
    // Read out as, for example, "Cost of trike.wsa: 150", so that a cell makes sense without its
    // header.
    if (column != FileColumn)
        return QStringLiteral("%1 of %2: %3")
            .arg(captionOf(column), row.name, shownText(row, column));
    QString said = row.name;
    if (!row.unit)
        said += QStringLiteral(": ") + row.problem;
    if (!row.diskNote.isEmpty())
        said += QStringLiteral(": ") + row.diskNote.text();
    return said;
}

QString UnitTableModel::fileNote(const Row &row) const
{
    if (!row.unit)
        return row.problem;
    QStringList said;
    if (const qsizetype cells = changedCellsOf(row); cells > 0)
        said << QStringLiteral("Changed: %1 not written.").arg(Counted(cells, "cell", "cells"));
    // Said only while a reference folder is loaded. A reference file with a known problem gives
    // that problem; otherwise the folder is said to have no such file.
    if (!reference.folder().isEmpty() && !referenceOf(row)) {
        const QString problem = reference.problemFor(row.name);
        said << (problem.isEmpty() ? QStringLiteral("No reference: the reference folder has no %1.")
                                         .arg(QuotedPath(row.name))
                                   : QStringLiteral("No reference: ") + Sentence(problem));
    }
    return said.join(QLatin1Char(' '));
}

QString UnitTableModel::cellNote(const Row &row, int column, int role) const
{
    if (!row.unit)
        return row.problem;
    const UnitColumn &field = fieldOf(column);
    const bool isChanged = changed(row, column);
    const bool isDifferent = differs(row, column);
    QString said;
    // The prerequisites whole, a name a line, where the cell has room for a few.
    if (role == Qt::ToolTipRole && field.kind == ColumnKind::Prerequisites) {
        said = SplitPrerequisiteNames(ExportText(field, row.unit->edited)).join(QLatin1Char('\n'));
        if (!said.isEmpty() && (isChanged || isDifferent))
            said += QLatin1Char('\n');
    }
    if (isChanged)
        said += QStringLiteral("Changed; the file holds %1")
                    .arg(ShownText(field, row.unit->file.record));
    if (isDifferent) {
        const UnitRecordBytes &theirs = *referenceOf(row);
        QString compared = QStringLiteral("reference ") + ShownText(field, theirs);
        if (field.kind == ColumnKind::Number) {
            const RecordField &word = NumberBoxes[field.box].field;
            compared += QStringLiteral("; ")
                        + DifferenceText(GetRecordField(row.unit->edited, word),
                                         GetRecordField(theirs, word));
        }
        said += (said.isEmpty() || said.endsWith(QLatin1Char('\n')) ? QString()
                                                                    : QStringLiteral("; "))
                + compared;
    } else if (isChanged) {
        said += QLatin1Char('.');
    }
    // The merge's values first: what the user must choose between.
    if (const MergeConflict *conflict = conflictFor(row, column)) {
        const QString values = conflict->values(merged.mods) + QLatin1Char('.');
        QString note;
        if (conflictOpen(row, column))
            note = QStringLiteral("Conflict: ") + values;
        else
            note = QStringLiteral("Conflict settled (%1): %2")
                       .arg(conflict->open() ? QStringLiteral("typed") : conflict->how, values);
        said = said.isEmpty() ? note : note + QLatin1Char(' ') + said;
    }
    return said;
}

QVariant UnitTableModel::sortValue(const Row &row, int column) const
{
    if (column == FileColumn)
        return row.name;
    if (!row.unit)
        return {};
    const UnitColumn &field = fieldOf(column);
    const UnitRecordBytes &record = row.unit->edited;
    switch (field.kind) {
    case ColumnKind::Number:
        // A number, not its text, so that 9 sorts before 10.
        return qint64(GetRecordField(record, NumberBoxes[field.box].field));
    case ColumnKind::List:
    case ColumnKind::Movement: {
        // In list order; a value no entry names after every entry, by its number.
        const std::uint16_t word = GetRecordWord(record, field.list->field.offset);
        const std::optional<std::size_t> entry = field.list->EntryForWord(word);
        // With a list of 5 entries, named values sort as 0 to 4 and an unnamed value of 7 sorts as
        // 5 + 7 = 12. The word is unsigned, so the sum cannot fall among the entries.
        return entry ? qint64(*entry) : qint64(field.list->count) + word;
    }
    case ColumnKind::Prerequisites:
        return ExportText(field, record);
    case ColumnKind::Icon:
        return qint64(GetRecordWord(record, Field::IconCode.offset));
    }
    return {};
}

QVariant UnitTableModel::boldFont()
{
    QFont bold;
    bold.setBold(true);
    return bold;
}

QVariant UnitTableModel::tint(const Row &row, int column) const
{
    if (conflictOpen(row, column))
        return ConflictTint();
    if (differs(row, column))
        return ReferenceTint();
    if (changed(row, column)) {
        QColor tint = QGuiApplication::palette().color(QPalette::Highlight);
        tint.setAlpha(48);
        return tint;
    }
    return {};
}

QVariant UnitTableModel::picture(const Row &row, int column) const
{
    if (column == FileColumn || !row.unit || fieldOf(column).kind != ColumnKind::Icon)
        return {};
    const IconPreview preview
        = PictureForIconCode(GetRecordWord(row.unit->edited, Field::IconCode.offset));
    // A code without a picture gives 0, which is a valid value, while cells of other columns give
    // none at all.
    return preview.enabled ? preview.picture : 0;
}

QVariant UnitTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        && section >= 0 && section < columnCount()) {
        return captionOf(section);
    }
    // A computed column's caption says how it is computed, as export --column heads it.
    if (orientation == Qt::Horizontal && role == Qt::ToolTipRole && isComputed(section)
        && section < columnCount()) {
        const ComputedColumn &shown = computed[std::size_t(section - fieldColumns())];
        return shown.name + QStringLiteral(" = ") + shown.formula->text();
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
    if (index.column() != FileColumn && !isComputed(index.column()) && row.unit && !row.removed)
        flags |= Qt::ItemIsEditable;
    return flags;
}
