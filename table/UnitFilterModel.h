#pragma once

// The table's rows as the view shows them: sorted by any column (numbers as numbers, list
// entries in list order, file names as a file manager sorts them; no column, the order of the
// folder; an unreadable row last in either order) and filtered by the file's name, by "Changed
// only", by "Differences only", by "Conflicts only" and by a condition over the number fields.
// Hiding a row hides nothing from a write: the model below writes every changed unit.

#include <QSortFilterProxyModel>

#include <memory>

class Formula;
class UnitTableModel;

class UnitFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit UnitFilterModel(UnitTableModel &units, QObject *parent = nullptr);

    // Rows whose file name holds this text, in any case; empty: every row.
    void setNameFilter(const QString &text);
    // Only units with changes not written.
    void setChangedOnly(bool on);
    // Only units that differ from their reference, or have none.
    void setDifferencesOnly(bool on);
    // Only units with a conflict of a merge still open.
    void setConflictsOnly(bool on);
    // Only units for which the condition holds (Cost / "Health points" > 2); none: every unit.
    // A unit it cannot be computed for (a division by zero), or that cannot be read, is hidden.
    void setCondition(std::shared_ptr<const Formula> condition);
    // Rows the filters hide.
    int hiddenRows() const;

    // The captions as the header shows them: a long one on two lines, so that a column of
    // one-digit numbers is not as wide as its caption; whole in the tooltip and to a screen
    // reader. The rows are numbered as shown, 1 at the top however they are sorted, as the
    // messages that name a row count them.
    QVariant
    headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    UnitTableModel &model;
    QString name;
    bool onlyChanged = false;
    bool onlyDifferent = false;
    bool onlyConflicts = false;
    std::shared_ptr<const Formula> condition;
};
