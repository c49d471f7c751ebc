#pragma once

// The table's computed columns as the user keeps them: "View" › "Add Column…" adds one, a name
// and a formula over the number fields, checked as it is typed; "View" › "Remove Column" takes
// one away; and the columns are kept between runs in the table's settings, by name and formula.

#include <QDialog>
#include <QObject>
#include <QString>

#include <functional>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTableView;
class UnitTableModel;

// Why a column of that name and formula cannot be added to the table, as one sentence; empty
// when it can.
QString
ComputedColumnRefusal(const UnitTableModel &model, const QString &name, const QString &formula);

// The name and the formula of a new column; OK only once both read, the mistake said beneath.
class AddColumnDialog : public QDialog
{
    Q_OBJECT

public:
    AddColumnDialog(std::function<QString(const QString &, const QString &)> refusal,
                    QWidget *parent);

    QString name() const;
    QString formula() const;

private:
    void check();

    std::function<QString(const QString &, const QString &)> refusalOf;
    QLineEdit *nameField;
    QLineEdit *formulaField;
    QLabel *mistake;
    QDialogButtonBox *buttons;
};

class ComputedColumns : public QObject
{
    Q_OBJECT

public:
    // The menu lists the columns to remove; the columns kept are put back at once.
    ComputedColumns(UnitTableModel &model, QTableView &view, QMenu &removeMenu, QObject *parent);

    // Adds the column after the last and keeps it; the refusal, and nothing added, when it
    // cannot be.
    QString add(const QString &name, const QString &formula);
    void remove(const QString &name);

private:
    void restore();
    void keep() const;
    void showMenu();

    UnitTableModel &model;
    QTableView &view;
    QMenu &removeMenu;
};
