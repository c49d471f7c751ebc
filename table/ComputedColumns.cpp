#include "table/ComputedColumns.h"

#include "batch/Formula.h"
#include "batch/UnitColumns.h"
#include "record/QuotedText.h"
#include "table/TableSettings.h"
#include "table/UnitTableModel.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Kept beside the column layout, as export --column heads a column: "NAME = FORMULA".
const QString ComputedKey = QStringLiteral("columns/computed");

} // namespace

QString
ComputedColumnRefusal(const UnitTableModel &model, const QString &name, const QString &formula)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("The column needs a name.");
    if (trimmed.contains(QLatin1Char('=')) || trimmed.contains(QLatin1Char('"')))
        return QStringLiteral("A column's name cannot hold \"=\" or a double quote.");
    if (trimmed.compare(QLatin1String("file"), Qt::CaseInsensitive) == 0
        || FindColumn(trimmed) != nullptr)
        return QStringLiteral("%1 is a field's name already.").arg(QuotedText(trimmed));
    for (const UnitTableModel::ComputedColumn &column : model.computedColumns()) {
        if (column.name == trimmed)
            return QStringLiteral("The table has a column %1 already.").arg(QuotedText(trimmed));
    }
    if (formula.trimmed().isEmpty())
        return QStringLiteral("The column needs a formula.");
    try {
        const Formula read(formula);
    } catch (const FormulaError &error) {
        return QStringLiteral("Not a formula: %1.").arg(error.message());
    }
    return QString();
}

AddColumnDialog::AddColumnDialog(std::function<QString(const QString &, const QString &)> refusal,
                                 QWidget *parent)
    : QDialog(parent)
    , refusalOf(std::move(refusal))
    , nameField(new QLineEdit(this))
    , formulaField(new QLineEdit(this))
    , mistake(new QLabel(this))
    , buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setWindowTitle(QStringLiteral("Add Column"));
    nameField->setObjectName(QStringLiteral("ColumnName"));
    nameField->setAccessibleName(QStringLiteral("Name"));
    nameField->setPlaceholderText(QStringLiteral("Cost per health point"));
    formulaField->setObjectName(QStringLiteral("ColumnFormula"));
    formulaField->setAccessibleName(QStringLiteral("Formula"));
    formulaField->setPlaceholderText(QStringLiteral("Cost / \"Health points\""));
    formulaField->setMinimumWidth(360);
    mistake->setObjectName(QStringLiteral("ColumnMistake"));
    mistake->setWordWrap(true);
    mistake->setTextFormat(Qt::PlainText);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Name:"), nameField);
    form->addRow(QStringLiteral("&Formula:"), formulaField);
    auto *hint = new QLabel(QStringLiteral("Numbers, the number fields by caption (in double "
                                           "quotes, or with _ for each space), + - * /, "
                                           "parentheses, min, max, abs and sqrt."),
                            this);
    hint->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(hint);
    layout->addWidget(mistake);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(nameField, &QLineEdit::textChanged, this, &AddColumnDialog::check);
    connect(formulaField, &QLineEdit::textChanged, this, &AddColumnDialog::check);
    check();
}

QString AddColumnDialog::name() const
{
    return nameField->text().trimmed();
}

QString AddColumnDialog::formula() const
{
    return formulaField->text();
}

void AddColumnDialog::check()
{
    // Nothing typed yet is no mistake; the OK button waits for both.
    const QString refusal = refusalOf(nameField->text(), formulaField->text());
    const bool untouched = nameField->text().isEmpty() && formulaField->text().isEmpty();
    mistake->setText(untouched ? QString() : refusal);
    QPalette palette;
    palette.setColor(QPalette::WindowText, QColor(200, 0, 0));
    mistake->setPalette(palette);
    formulaField->setAccessibleDescription(untouched ? QString() : refusal);
    buttons->button(QDialogButtonBox::Ok)->setEnabled(refusal.isEmpty());
}

ComputedColumns::ComputedColumns(UnitTableModel &model,
                                 QTableView &view,
                                 QMenu &removeMenu,
                                 QObject *parent)
    : QObject(parent)
    , model(model)
    , view(view)
    , removeMenu(removeMenu)
{
    restore();
    showMenu();
}

QString ComputedColumns::add(const QString &name, const QString &formula)
{
    const QString refusal = ComputedColumnRefusal(model, name, formula);
    if (!refusal.isEmpty())
        return refusal;
    model.addComputedColumn({name.trimmed(), std::make_shared<const Formula>(formula)});
    view.resizeColumnToContents(model.columnCount() - 1);
    keep();
    showMenu();
    return QString();
}

void ComputedColumns::remove(const QString &name)
{
    const std::vector<UnitTableModel::ComputedColumn> &shown = model.computedColumns();
    for (std::size_t at = 0; at < shown.size(); ++at) {
        if (shown[at].name == name) {
            model.removeComputedColumn(UnitTableModel::fieldColumns() + int(at));
            break;
        }
    }
    keep();
    showMenu();
}

void ComputedColumns::restore()
{
    // A kept column whose formula no longer reads, or whose name a field took, is passed over.
    const QStringList kept = TableSettings().value(ComputedKey).toStringList();
    for (const QString &column : kept) {
        const qsizetype at = column.indexOf(QLatin1String(" = "));
        if (at > 0 && ComputedColumnRefusal(model, column.left(at), column.mid(at + 3)).isEmpty())
            model.addComputedColumn(
                {column.left(at), std::make_shared<const Formula>(column.mid(at + 3))});
    }
}

void ComputedColumns::keep() const
{
    QStringList kept;
    for (const UnitTableModel::ComputedColumn &column : model.computedColumns())
        kept << column.name + QStringLiteral(" = ") + column.formula->text();
    TableSettings().setValue(ComputedKey, kept);
}

void ComputedColumns::showMenu()
{
    removeMenu.clear();
    const std::vector<UnitTableModel::ComputedColumn> &shown = model.computedColumns();
    removeMenu.setEnabled(!shown.empty());
    for (std::size_t at = 0; at < shown.size(); ++at) {
        const QString name = shown[at].name;
        QAction *action = removeMenu.addAction(QString(name).replace(
            QLatin1Char('&'), QLatin1String("&&"))); // an "&" in a name is no key
        action->setObjectName(QStringLiteral("RemoveColumn%1").arg(at + 1));
        connect(action, &QAction::triggered, this, [this, name] { remove(name); });
    }
}
