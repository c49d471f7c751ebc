/*
 * Shows what one operation with one value would do to the selected cells, and enables OK only when
 * no cell refuses. The constructor builds the operation box, the value box and the preview, lays
 * them out, and only then connects both inputs to showPlan. Each change of operation or text makes
 * showPlan ask for a new plan and spread it over the preview, the list of problems, the summary
 * and the OK button. The dialog changes no unit itself: its owner reads how and value on
 * acceptance and can name the step with stepText.
 */
#include "table/BulkEditDialog.h"

#include "record/QuotedText.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The cells a change would make, as rows of unit, field, old value and new value, and for
// numbers the difference; made when the view asks, so that a column of 10,000 units previews as
// fast as one of ten.
class PreviewModel : public QAbstractTableModel
{
public:
    PreviewModel(BulkEditDialog::RowName rowName, bool numbers, QObject *parent)
        : QAbstractTableModel(parent)
        , rowName(std::move(rowName))
        , numbers(numbers)
    {
    }

    // The reset tells the view that every row is new, so indexes it held before are dropped; cells
    // may change only between the two calls.
    void show(QList<UnitTableModel::Plan::Cell> shown)
    {
        beginResetModel();
        cells = std::move(shown);
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(cells.size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : numbers ? 5 : 4;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::TextAlignmentRole && numbers && index.column() >= 2)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
            return {};
        const UnitTableModel::Plan::Cell &cell = cells[index.row()];
        switch (index.column()) {
        case 0:
            // cell.row is the row in the table of units, not the row of this preview.
            return rowName(cell.row);
        case 1:
            return UnitTableModel::fieldOf(cell.column).caption;
        case 2:
            return cell.before;
        case 3:
            return cell.after;
        default:
            // Column 4 is the only one left, and columnCount offers it for numbers alone.
            // toLongLong would turn a text that is no whole number into 0.
            return DifferenceText(cell.after.toLongLong(), cell.before.toLongLong());
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const char *const names[] = {"Unit", "Field", "Old", "New", "Difference"};
        // Bounded by columnCount, not by the length of names, so no Difference heading is given
        // when numbers is false.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
            && section < columnCount())
            return QLatin1String(names[section]);
        return {};
    }

private:
    BulkEditDialog::RowName rowName;
    bool numbers;
    QList<UnitTableModel::Plan::Cell> cells;
};

} // namespace

BulkEditDialog::BulkEditDialog(ColumnKind kind,
                               const QStringList &entries,
                               bool adjust,
                               FieldChange::How lastUsed,
                               qsizetype cells,
                               Planner plan,
                               RowName name,
                               QWidget *parent)
    : QDialog(parent)
    , kind(kind)
    , planner(std::move(plan))
    , rowName(std::move(name))
    , selected(cells)
{
    setObjectName(QStringLiteral("BulkEdit"));
    setWindowTitle(adjust ? QStringLiteral("Adjust") : QStringLiteral("Set"));
    createOperation(adjust, lastUsed);
    createValueBox(entries);
    createPreview();
    layOut();
    // Connected after everything is built: filling the boxes changes index and text, and showPlan
    // would then reach summary, preview and buttons while they are still null.
    connect(operation, &QComboBox::currentIndexChanged, this, &BulkEditDialog::showPlan);
    connect(valueBox, &QComboBox::editTextChanged, this, &BulkEditDialog::showPlan);
    valueBox->setFocus();
    // Nothing has called showPlan yet, and OK must not stay enabled with no plan behind it.
    showPlan();
}

void BulkEditDialog::createOperation(bool adjust, FieldChange::How lastUsed)
{
    operation = new QComboBox(this);
    operation->setObjectName(QStringLiteral("Operation"));
    operation->setAccessibleName(QStringLiteral("Operation"));
    // Set to comes first and so has index 0, which the choice of the starting operation below
    // relies on.
    operation->addItem(QStringLiteral("Set to"), int(FieldChange::Set));
    if (adjust && kind == ColumnKind::Number) {
        operation->addItem(QStringLiteral("Add"), int(FieldChange::Add));
        operation->addItem(QStringLiteral("Subtract"), int(FieldChange::Subtract));
        operation->addItem(QStringLiteral("Multiply by"), int(FieldChange::Multiply));
    } else if (adjust && kind == ColumnKind::Prerequisites) {
        operation->addItem(QStringLiteral("Add structures"), int(FieldChange::AddNames));
        operation->addItem(QStringLiteral("Remove structures"), int(FieldChange::RemoveNames));
    }
    operation->setEnabled(operation->count() > 1);
    // What adjusting asks most (a factor; structures added) until another operation was used.
    if (adjust) {
        const FieldChange::How usual
            = kind == ColumnKind::Prerequisites ? FieldChange::AddNames : FieldChange::Multiply;
        const int last = operation->findData(int(lastUsed));
        // last is -1 when this kind lacks the operation and 0 for Set to; both fall back to the
        // usual one. After a Multiply on numbers, a prerequisites column finds -1 and starts at
        // Add structures, index 1. A kind with neither set of operations finds -1 twice, and max
        // brings it to 0, Set to.
        operation->setCurrentIndex(last > 0 ? last : std::max(0, operation->findData(int(usual))));
    }
}

void BulkEditDialog::createValueBox(const QStringList &entries)
{
    valueBox = new QComboBox(this);
    valueBox->setObjectName(QStringLiteral("Value"));
    valueBox->setAccessibleName(QStringLiteral("Value"));
    valueBox->setEditable(true);
    valueBox->setInsertPolicy(QComboBox::NoInsert);
    valueBox->addItems(entries);
    // An editable box takes its first entry when filled; -1 leaves the field empty, so that this
    // entry is not mistaken for a chosen value.
    valueBox->setCurrentIndex(-1);
    valueBox->setMaxVisibleItems(8);
    valueBox->lineEdit()->setPlaceholderText(
        kind == ColumnKind::Number          ? QStringLiteral("300, or for Multiply 110% or 1.1")
        : kind == ColumnKind::Prerequisites ? QStringLiteral("names, \";\" between them")
                                            : QString());
}

void BulkEditDialog::createPreview()
{
    summary = new QLabel(this);
    summary->setObjectName(QStringLiteral("Summary"));
    preview = new QTableView(this);
    preview->setObjectName(QStringLiteral("Preview"));
    preview->setAccessibleName(QStringLiteral("Old and new values"));
    // showPlan casts previewModel back to this type without a check, so nothing else may be stored
    // in it.
    previewModel = new PreviewModel(rowName, kind == ColumnKind::Number, this);
    preview->setModel(previewModel);
    preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    preview->verticalHeader()->hide();
    preview->setWordWrap(false);
    preview->horizontalHeader()->setStretchLastSection(true);
    // Tall enough for every row of a preview the size of an army, and its header; a longer one
    // scrolls.
    const int rows = int(std::min<qsizetype>(selected, 16));
    // Room for the rows plus one, counted in section heights: 3 selected cells give 4, while 40
    // are cut to 16 and give 17.
    preview->setMinimumHeight(preview->horizontalHeader()->sizeHint().height()
                              + (rows + 1) * preview->verticalHeader()->defaultSectionSize()
                              + 2 * preview->frameWidth());
    problems = new QLabel(this);
    problems->setObjectName(QStringLiteral("Problems"));
    problems->setWordWrap(true);
    problems->setTextFormat(Qt::PlainText);
    problems->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPalette red = problems->palette();
    red.setColor(QPalette::WindowText, QColor(0xB0, 0, 0));
    problems->setPalette(red);
}

void BulkEditDialog::layOut()
{
    auto *form = new QFormLayout;
    auto *operationLabel = new QLabel(QStringLiteral("&Operation:"), this);
    operationLabel->setBuddy(operation);
    auto *valueLabel = new QLabel(QStringLiteral("&Value:"), this);
    valueLabel->setBuddy(valueBox);
    form->addRow(operationLabel, operation);
    form->addRow(valueLabel, valueBox);

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("%1 selected.").arg(Counted(selected, "cell is", "cells are")), this));
    layout->addLayout(form);
    layout->addWidget(summary);
    layout->addWidget(preview, 1);
    layout->addWidget(problems);
    layout->addWidget(buttons);
    resize(620, sizeHint().height());
}

FieldChange::How BulkEditDialog::how() const
{
    // Read from the item's data rather than its index, because the same index means different
    // operations for different kinds.
    return FieldChange::How(operation->currentData().toInt());
}

QString BulkEditDialog::value() const
{
    return valueBox->currentText();
}

void BulkEditDialog::showPlan()
{
    // A value not typed yet is no change, and no mistake; an empty set of prerequisites is a
    // value.
    const bool waiting = value().trimmed().isEmpty()
                         && (kind != ColumnKind::Prerequisites || how() != FieldChange::Set);
    // While waiting, the planner is not called, and the empty plan clears the preview and disables
    // OK below.
    const UnitTableModel::Plan plan = waiting ? UnitTableModel::Plan() : planner(how(), value());
    static_cast<PreviewModel *>(previewModel)->show(plan.cells);
    preview->resizeColumnsToContents();
    QStringList lines;
    for (const UnitTableModel::Plan::Refusal &refusal : plan.refusals)
        lines << QStringLiteral("%1: %2").arg(rowName(refusal.row), refusal.sentence);
    problems->setText(lines.join(QLatin1Char('\n')));
    problems->setAccessibleName(problems->text());
    // One count, the one OK acts on: while any cell refuses, none changes.
    const qsizetype refused = plan.refusals.size();
    // With 2 refusals among 8 selected cells it reads "2 of 8 cells refuse, so none would
    // change:". Where nothing refuses, the count is of planned cells, not of selected ones.
    summary->setText(
        waiting ? QString()
        : refused > 0
            ? QStringLiteral("%1 of %2 %3, so none would change:")
                  .arg(refused)
                  .arg(Counted(selected, "cell", "cells"),
                       QLatin1String(refused == 1 ? "refuses" : "refuse"))
            : QStringLiteral("%1 would change.").arg(Counted(plan.cells.size(), "cell", "cells")));
    // The absence of refusals is not enough: a plan without cells would make an empty step.
    buttons->button(QDialogButtonBox::Ok)
        ->setEnabled(plan.refusals.isEmpty() && !plan.cells.isEmpty());
}

QString BulkEditDialog::stepText(FieldChange::How how,
                                 const QString &value,
                                 const UnitTableModel::Plan &plan)
{
    QStringList fields;
    QSet<int> rows;
    // Captions are listed once each, in the order they first appear. Rows go into a set because
    // one unit can have several cells in the plan: two fields of three units are 6 cells but 3
    // units.
    for (const UnitTableModel::Plan::Cell &cell : plan.cells) {
        const QString &caption = UnitTableModel::fieldOf(cell.column).caption;
        if (!fields.contains(caption))
            fields << caption;
        rows.insert(cell.row);
    }
    QString operand = value.trimmed();
    // "110%" and "110 %" both come out as "110 %", for Multiply only.
    if (how == FieldChange::Multiply && operand.endsWith(QLatin1Char('%')))
        operand = operand.chopped(1).trimmed() + QStringLiteral(" %");
    // Indexed by the number of how, so the signs must stay in the order of FieldChange::How. The
    // minus and times signs are not ASCII, which is why fromUtf8 reads them.
    static const char *const signs[] = {"=", "+", "−", "×", "+", "−"};
    return QStringLiteral("%1 %2 %3 in %4")
        .arg(fields.join(QStringLiteral(", ")),
             QString::fromUtf8(signs[int(how)]),
             operand,
             Counted(rows.size(), "unit", "units"));
}
