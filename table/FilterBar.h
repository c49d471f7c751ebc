#pragma once

// The bar above the table: the file-name filter, then "Changed only", "Differences only" and
// "Conflicts only".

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

private:
    QLineEdit *nameFilter;
};
