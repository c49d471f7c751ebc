#include "table/FilterBar.h"

#include "table/UnitFilterModel.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>

FilterBar::FilterBar(UnitFilterModel &rows,
                     QAction *changedOnly,
                     QAction *differencesOnly,
                     QAction *conflictsOnly,
                     QWidget *parent)
    : QToolBar(QStringLiteral("Filter"), parent)
    , nameFilter(new QLineEdit(this))
{
    setObjectName(QStringLiteral("FilterBar"));
    setMovable(false);
    auto *label = new QLabel(QStringLiteral("File &name:"), this);
    nameFilter->setObjectName(QStringLiteral("FileFilter"));
    nameFilter->setAccessibleName(QStringLiteral("Filter by file name"));
    nameFilter->setPlaceholderText(QStringLiteral("Filter by file name"));
    nameFilter->setClearButtonEnabled(true);
    nameFilter->setMaximumWidth(260);
    label->setBuddy(nameFilter);
    addWidget(label);
    addWidget(nameFilter);
    addSeparator();
    addAction(changedOnly);
    addAction(differencesOnly);
    addAction(conflictsOnly);
    connect(nameFilter, &QLineEdit::textChanged, &rows, &UnitFilterModel::setNameFilter);
    connect(changedOnly, &QAction::toggled, &rows, &UnitFilterModel::setChangedOnly);
    connect(differencesOnly, &QAction::toggled, &rows, &UnitFilterModel::setDifferencesOnly);
    connect(conflictsOnly, &QAction::toggled, &rows, &UnitFilterModel::setConflictsOnly);
}

void FilterBar::focusNameFilter()
{
    nameFilter->setFocus(Qt::ShortcutFocusReason);
    nameFilter->selectAll();
}
