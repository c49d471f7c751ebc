// The model's computed columns: a formula's value for each row, worked out when a cell is asked
// for, from the record as edited, so that every edit, paste, undo and reload shows at once.

#include "batch/Formula.h"
#include "batch/UnitColumns.h"
#include "table/CellTints.h"
#include "table/UnitTableModel.h"

int UnitTableModel::fieldColumns()
{
    return 1 + int(UnitColumns().size());
}

void UnitTableModel::addComputedColumn(ComputedColumn column)
{
    const int at = columnCount();
    beginInsertColumns(QModelIndex(), at, at);
    computed.push_back(std::move(column));
    endInsertColumns();
}

void UnitTableModel::removeComputedColumn(int column)
{
    if (!isComputed(column) || column >= columnCount())
        return;
    beginRemoveColumns(QModelIndex(), column, column);
    computed.erase(computed.begin() + (column - fieldColumns()));
    endRemoveColumns();
}

bool UnitTableModel::isNumberColumn(int column) const
{
    if (column == FileColumn || column < 0 || column >= columnCount())
        return false;
    return isComputed(column) || fieldOf(column).kind == ColumnKind::Number;
}

std::optional<double>
UnitTableModel::numberAt(int at, int column, bool fromReference, QString *why) const
{
    const Row &row = rows.at(std::size_t(at));
    if (!row.unit || !isNumberColumn(column))
        return std::nullopt;
    const UnitRecordBytes *record = fromReference ? referenceOf(row) : &row.unit->edited;
    if (!record)
        return std::nullopt;
    if (!isComputed(column))
        return double(GetRecordField(*record, NumberBoxes[fieldOf(column).box].field));
    const Formula::Result result
        = computed[std::size_t(column - fieldColumns())].formula->evaluate(*record);
    if (why)
        *why = result.problem;
    return result.value;
}

namespace {

QString valueText(const std::optional<double> &value)
{
    return value ? FormulaValueText(*value) : QString();
}

} // namespace

QVariant UnitTableModel::computedData(const Row &row, int column, int role) const
{
    const int at = int(&row - rows.data());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return valueText(numberAt(at, column));
    case Qt::AccessibleTextRole: {
        QString why;
        const std::optional<double> value = numberAt(at, column, false, &why);
        return QStringLiteral("%1 of %2: %3")
            .arg(captionOf(column),
                 row.name,
                 value ? FormulaValueText(*value) : QStringLiteral("no value"));
    }
    case CellNameRole:
        return QStringLiteral("%1 of %2").arg(captionOf(column), row.name);
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole: {
        const QString said = computedNote(row, column);
        return said.isEmpty() ? QVariant() : said;
    }
    case SortRole:
        if (const std::optional<double> value = numberAt(at, column))
            return *value;
        return {};
    case Qt::TextAlignmentRole:
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        if (referenceOf(row) && row.unit
            && valueText(numberAt(at, column)) != valueText(numberAt(at, column, true)))
            return ReferenceTint(); // as a field that differs from its reference
        return {};
    default:
        return {};
    }
}

QString UnitTableModel::computedNote(const Row &row, int column) const
{
    if (!row.unit)
        return row.problem;
    const int at = int(&row - rows.data());
    QString why;
    const std::optional<double> value = numberAt(at, column, false, &why);
    QString said = value ? QString() : QStringLiteral("No value: %1.").arg(why);
    if (!referenceOf(row))
        return said;
    QString theirWhy;
    const std::optional<double> theirs = numberAt(at, column, true, &theirWhy);
    if (valueText(value) == valueText(theirs))
        return said;
    if (!said.isEmpty())
        said += QLatin1Char(' ');
    if (!theirs)
        return said + QStringLiteral("The reference has no value: %1.").arg(theirWhy);
    said += QStringLiteral("reference ") + FormulaValueText(*theirs);
    if (value) {
        const double step = *value - *theirs;
        said += QStringLiteral("; ") + (step > 0 ? QStringLiteral("+") : QString())
                + FormulaValueText(step);
    }
    return said;
}
