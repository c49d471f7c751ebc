#pragma once

// Set… and Adjust…: one value, or one operation, for every selected cell, with the old and the
// new value of each cell shown before anything changes. A result a field cannot take is listed
// with its unit, and OK stays disabled: nothing is clamped.

#include "batch/UnitColumns.h"
#include "table/UnitTableModel.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QAbstractTableModel;
class QTableView;

class BulkEditDialog : public QDialog
{
    Q_OBJECT

public:
    // What the change would do to the selected cells.
    using Planner = std::function<UnitTableModel::Plan(FieldChange::How how, const QString &value)>;
    // The row's file name, for the preview.
    using RowName = std::function<QString(int row)>;

    // kind: the kind of every selected cell; entries: the list's entries, or none. With
    // adjust, the operations of the kind (add, subtract, multiply for a number; add and remove
    // structures for the prerequisites), lastUsed first chosen when it is one of them;
    // otherwise the value alone.
    BulkEditDialog(ColumnKind kind,
                   const QStringList &entries,
                   bool adjust,
                   FieldChange::How lastUsed,
                   qsizetype cells,
                   Planner planner,
                   RowName rowName,
                   QWidget *parent);

    FieldChange::How how() const;
    QString value() const;
    // The change as the history names it: "Cost × 110 % in 8 units".
    static QString
    stepText(FieldChange::How how, const QString &value, const UnitTableModel::Plan &plan);

private:
    void createOperation(bool adjust, FieldChange::How lastUsed);
    void createValueBox(const QStringList &entries);
    void createPreview();
    void layOut();
    void showPlan();

    ColumnKind kind;
    Planner planner;
    RowName rowName;
    QComboBox *operation = nullptr;
    QComboBox *valueBox = nullptr;
    QTableView *preview = nullptr;
    QAbstractTableModel *previewModel = nullptr;
    qsizetype selected = 0;
    QLabel *summary = nullptr;
    QLabel *problems = nullptr;
    QDialogButtonBox *buttons = nullptr;
};
