#pragma once

// What every cell editor of the table shares: it is named as its cell is for a screen reader,
// stores its value through the model (which checks it by the field's rule), and gives it to every
// selected cell on Ctrl+Return. One subclass a kind of editor: a number, a list, the
// prerequisites, the icon.

#include <QStyledItemDelegate>

class CellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setModelData(QWidget *editor,
                      QAbstractItemModel *model,
                      const QModelIndex &index) const override;

    // The editor's value as zarn-unit export writes it; empty when it has none to give (a grid
    // closed without a pick).
    virtual QString valueOf(QWidget *editor) const = 0;

signals:
    // Ctrl+Return in an editor: its value for every selected cell.
    void valueForSelection(QWidget *editor, const QString &value);

protected:
    // Names the editor as its cell is named ("Cost of trike.wsa").
    static void nameAfterCell(QWidget *editor, const QModelIndex &index);
    bool eventFilter(QObject *object, QEvent *event) override;
};

// The cell in the table's own model, however the view sorts and filters it.
QModelIndex UnitCell(const QModelIndex &index);
