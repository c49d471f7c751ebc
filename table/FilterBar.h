#pragma once

// The bar above the table: the file-name filter, the condition over the number fields, then
// "Changed only", "Differences only" and "Conflicts only".

#include <QToolBar>

class QLineEdit;
class UnitFilterModel;

class FilterBar : public QToolBar
{
    Q_OBJECT

public:
    FilterBar(UnitFilterModel &rows,
              QAction *changedOnly,
              QAction *differencesOnly,
              QAction *conflictsOnly,
              QWidget *parent = nullptr);

    // The name filter with the focus and its text selected, as Ctrl+F gives it.
    void focusNameFilter();
    // The same for the condition.
    void focusConditionFilter();

private:
    // Reads the condition as it is typed: a condition that reads filters the rows; a mistake
    // filters nothing and is said, with its place, beside the field and to a screen reader.
    void readCondition(const QString &text, UnitFilterModel &rows);

    QLineEdit *nameFilter;
    QLineEdit *conditionFilter;
};
