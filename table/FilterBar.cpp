#include "table/FilterBar.h"

#include "batch/Formula.h"
#include "table/UnitFilterModel.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>

namespace {

// A labelled text field of the bar, named for a screen reader.
struct FieldText
{
    const char *label, *name, *accessibleName, *placeholder;
    int width;
};

} // namespace

FilterBar::FilterBar(UnitFilterModel &rows,
                     QAction *changedOnly,
                     QAction *differencesOnly,
                     QAction *conflictsOnly,
                     QWidget *parent)
    : QToolBar(QStringLiteral("Filter"), parent)
    , nameFilter(new QLineEdit(this))
    , conditionFilter(new QLineEdit(this))
{
    setObjectName(QStringLiteral("FilterBar"));
    setMovable(false);
    const std::pair<QLineEdit *, FieldText> fields[] = {
        {nameFilter,
         {"File &name:", "FileFilter", "Filter by file name", "Filter by file name", 260}},
        {conditionFilter,
         {"Fo&rmula:", "FormulaFilter", "Filter by formula", "Cost / \"Health points\" > 2", 300}},
    };
    for (const auto &[field, text] : fields) {
        auto *label = new QLabel(QString::fromUtf8(text.label), this);
        field->setObjectName(QLatin1String(text.name));
        field->setAccessibleName(QLatin1String(text.accessibleName));
        field->setPlaceholderText(QString::fromUtf8(text.placeholder));
        field->setClearButtonEnabled(true);
        field->setMaximumWidth(text.width);
        label->setBuddy(field);
        addWidget(label);
        addWidget(field);
    }
    addSeparator();
    addAction(changedOnly);
    addAction(differencesOnly);
    addAction(conflictsOnly);
    connect(nameFilter, &QLineEdit::textChanged, &rows, &UnitFilterModel::setNameFilter);
    connect(conditionFilter, &QLineEdit::textChanged, this, [this, &rows](const QString &text) {
        readCondition(text, rows);
    });
    connect(changedOnly, &QAction::toggled, &rows, &UnitFilterModel::setChangedOnly);
    connect(differencesOnly, &QAction::toggled, &rows, &UnitFilterModel::setDifferencesOnly);
    connect(conflictsOnly, &QAction::toggled, &rows, &UnitFilterModel::setConflictsOnly);
}

void FilterBar::readCondition(const QString &text, UnitFilterModel &rows)
{
    QString mistake;
    std::shared_ptr<const Formula> condition;
    if (!text.trimmed().isEmpty()) {
        try {
            condition = std::make_shared<const Formula>(text, Formula::Condition);
        } catch (const FormulaError &error) {
            mistake = QStringLiteral("Not a condition: %1.").arg(error.message());
        }
    }
    rows.setCondition(condition);
    // The mistake in red, and whole in the tooltip and to a screen reader.
    QPalette palette;
    if (!mistake.isEmpty())
        palette.setColor(QPalette::Text, QColor(200, 0, 0));
    conditionFilter->setPalette(palette);
    conditionFilter->setToolTip(mistake);
    conditionFilter->setAccessibleDescription(mistake);
}

void FilterBar::focusConditionFilter()
{
    conditionFilter->setFocus(Qt::ShortcutFocusReason);
    conditionFilter->selectAll();
}

void FilterBar::focusNameFilter()
{
    nameFilter->setFocus(Qt::ShortcutFocusReason);
    // With the old text selected, the next key typed replaces it.
    nameFilter->selectAll();
}
