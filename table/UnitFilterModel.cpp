#include "table/UnitFilterModel.h"

#include "batch/Formula.h"
#include "batch/Unit.h"
#include "table/UnitTableModel.h"

#include <algorithm>

UnitFilterModel::UnitFilterModel(UnitTableModel &units, QObject *parent)
    : QSortFilterProxyModel(parent)
    , model(units)
{
    setSourceModel(&units);
    setSortRole(UnitTableModel::SortRole);
    // An edit that makes a row leave a filter, or move in the order, is shown at once.
    setDynamicSortFilter(true);
    // A new reference changes which rows pass "Differences only", so they are tested again.
    connect(&units, &UnitTableModel::referenceChanged, this, &UnitFilterModel::invalidateFilter);
}

void UnitFilterModel::setNameFilter(const QString &text)
{
    name = text;
    invalidateFilter();
}

void UnitFilterModel::setChangedOnly(bool on)
{
    onlyChanged = on;
    invalidateFilter();
}

void UnitFilterModel::setDifferencesOnly(bool on)
{
    onlyDifferent = on;
    invalidateFilter();
}

void UnitFilterModel::setConflictsOnly(bool on)
{
    onlyConflicts = on;
    invalidateFilter();
}

void UnitFilterModel::setCondition(std::shared_ptr<const Formula> holds)
{
    condition = std::move(holds);
    invalidateFilter();
}

int UnitFilterModel::hiddenRows() const
{
    return model.rowCount() - rowCount();
}

QVariant UnitFilterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    if (orientation != Qt::Horizontal
        || (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::AccessibleTextRole))
        return QSortFilterProxyModel::headerData(section, orientation, role);
    // A computed column's tooltip gives its formula.
    if (const QVariant own = QSortFilterProxyModel::headerData(section, orientation, role);
        role == Qt::ToolTipRole && own.isValid())
        return own;
    const QString caption
        = QSortFilterProxyModel::headerData(section, orientation, Qt::DisplayRole).toString();
    if (role != Qt::DisplayRole || caption.size() <= 8)
        return caption;
    // At the space that leaves the longer line shortest.
    qsizetype best = -1;
    for (qsizetype at = caption.indexOf(QLatin1Char(' ')); at >= 0;
         at = caption.indexOf(QLatin1Char(' '), at + 1)) {
        if (best < 0
            || std::max(at, caption.size() - at - 1) < std::max(best, caption.size() - best - 1))
            best = at;
    }
    if (best < 0)
        return caption;
    QString shown = caption;
    shown[best] = QLatin1Char('\n');
    return shown;
}

bool UnitFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    if (!name.isEmpty()
        && !model.index(sourceRow, UnitTableModel::FileColumn)
                .data(UnitTableModel::SortRole)
                .toString()
                .contains(name, Qt::CaseInsensitive))
        return false;
    if (onlyChanged && !model.rowChanged(sourceRow))
        return false;
    if (onlyDifferent && model.equalsReference(sourceRow))
        return false;
    if (onlyConflicts && !model.rowHasOpenConflict(sourceRow))
        return false;
    if (condition) {
        const std::optional<UnitRecordBytes> record = model.record(sourceRow);
        const std::optional<double> value
            = record ? condition->evaluate(*record).value : std::nullopt;
        if (!value || *value == 0)
            return false;
    }
    return true;
}

bool UnitFilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const QVariant a = left.data(UnitTableModel::SortRole);
    const QVariant b = right.data(UnitTableModel::SortRole);
    // An unreadable row, which has nothing to compare, after the rest in either order (a
    // descending sort asks with the two sides swapped); then the folder's order.
    if (!a.isValid() || !b.isValid()) {
        if (a.isValid() != b.isValid())
            return (sortOrder() == Qt::AscendingOrder) == a.isValid();
        return left.row() < right.row();
    }
    if (left.column() == UnitTableModel::FileColumn)
        return NaturalOrder(a.toString(), b.toString()) < 0;
    if (a.typeId() == QMetaType::Double)
        return a.toDouble() != b.toDouble() ? a.toDouble() < b.toDouble()
                                            : left.row() < right.row();
    if (a.typeId() == QMetaType::LongLong)
        return a.toLongLong() != b.toLongLong() ? a.toLongLong() < b.toLongLong()
                                                : left.row() < right.row();
    const int order = NaturalOrder(a.toString(), b.toString());
    return order != 0 ? order < 0 : left.row() < right.row();
}
