#include "table/BulkEditDialog.h"

#include "record/QuotedText.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

BulkEditDialog::BulkEditDialog(ColumnKind kind,
                               const QStringList &entries,
                               bool adjust,
                               qsizetype cells,
                               Planner plan,
                               RowName name,
                               QWidget *parent)
    : QDialog(parent)
    , kind(kind)
    , planner(std::move(plan))
    , rowName(std::move(name))
{
    setObjectName(QStringLiteral("BulkEdit"));
    setWindowTitle(adjust ? QStringLiteral("Adjust") : QStringLiteral("Set"));

    operation = new QComboBox(this);
    operation->setObjectName(QStringLiteral("Operation"));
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

    valueBox = new QComboBox(this);
    valueBox->setObjectName(QStringLiteral("Value"));
    valueBox->setEditable(true);
    valueBox->setInsertPolicy(QComboBox::NoInsert);
    valueBox->addItems(entries);
    valueBox->setCurrentIndex(-1);
    valueBox->setMaxVisibleItems(8);
    valueBox->lineEdit()->setPlaceholderText(
        kind == ColumnKind::Number          ? QStringLiteral("300, or for Multiply 110% or 1.1")
        : kind == ColumnKind::Prerequisites ? QStringLiteral("names, \";\" between them")
                                            : QString());

    auto *form = new QFormLayout;
    auto *operationLabel = new QLabel(QStringLiteral("&Operation:"), this);
    operationLabel->setBuddy(operation);
    auto *valueLabel = new QLabel(QStringLiteral("&Value:"), this);
    valueLabel->setBuddy(valueBox);
    form->addRow(operationLabel, operation);
    form->addRow(valueLabel, valueBox);
    operation->setAccessibleName(QStringLiteral("Operation"));
    valueBox->setAccessibleName(QStringLiteral("Value"));

    summary = new QLabel(this);
    summary->setObjectName(QStringLiteral("Summary"));
    preview = new QTableWidget(0, 4, this);
    preview->setObjectName(QStringLiteral("Preview"));
    preview->setAccessibleName(QStringLiteral("Old and new values"));
    preview->setHorizontalHeaderLabels({QStringLiteral("Unit"),
                                        QStringLiteral("Field"),
                                        QStringLiteral("Old"),
                                        QStringLiteral("New")});
    preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    preview->verticalHeader()->hide();
    preview->setWordWrap(false);
    preview->horizontalHeader()->setStretchLastSection(true);
    problems = new QLabel(this);
    problems->setObjectName(QStringLiteral("Problems"));
    problems->setWordWrap(true);
    problems->setTextFormat(Qt::PlainText);
    problems->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPalette red = problems->palette();
    red.setColor(QPalette::WindowText, QColor(0xB0, 0, 0));
    problems->setPalette(red);

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("%1 selected.").arg(Counted(cells, "cell is", "cells are")), this));
    layout->addLayout(form);
    layout->addWidget(summary);
    layout->addWidget(preview, 1);
    layout->addWidget(problems);
    layout->addWidget(buttons);
    resize(560, 420);

    connect(operation, &QComboBox::currentIndexChanged, this, &BulkEditDialog::showPlan);
    connect(valueBox, &QComboBox::editTextChanged, this, &BulkEditDialog::showPlan);
    valueBox->setFocus();
    showPlan();
}

FieldChange::How BulkEditDialog::how() const
{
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
    const UnitTableModel::Plan plan = waiting ? UnitTableModel::Plan() : planner(how(), value());
    preview->setRowCount(int(plan.cells.size()));
    for (int i = 0; i < plan.cells.size(); ++i) {
        const UnitTableModel::Plan::Cell &cell = plan.cells[i];
        const QStringList texts{
            rowName(cell.row), UnitColumns()[cell.column - 1].caption, cell.before, cell.after};
        for (int c = 0; c < texts.size(); ++c)
            preview->setItem(i, c, new QTableWidgetItem(texts[c]));
    }
    preview->resizeColumnsToContents();
    QStringList lines;
    for (const UnitTableModel::Plan::Refusal &refusal : plan.refusals)
        lines << QStringLiteral("%1: %2").arg(rowName(refusal.row), refusal.sentence);
    if (!lines.isEmpty())
        lines.prepend(QStringLiteral("Nothing changes while %1:")
                          .arg(Counted(lines.size(), "cell refuses", "cells refuse")));
    problems->setText(lines.join(QLatin1Char('\n')));
    problems->setAccessibleName(problems->text());
    summary->setText(
        waiting
            ? QString()
            : QStringLiteral("%1 would change.").arg(Counted(plan.cells.size(), "cell", "cells")));
    buttons->button(QDialogButtonBox::Ok)
        ->setEnabled(plan.refusals.isEmpty() && !plan.cells.isEmpty());
}
