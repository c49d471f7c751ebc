#pragma once

#include "table/CellDelegate.h"

#include <QHash>
#include <QPixmap>

// The icon cell: its picture beside its text, and, to edit it, the 48-picture grid in the
// cell's place. A click, or Return on the keyboard cursor, picks; Escape leaves the icon as it
// was. The pick goes to the table's own unit, and nowhere else.
class IconCellDelegate : public CellDelegate
{
    Q_OBJECT

public:
    using CellDelegate::CellDelegate;

    QWidget *createEditor(QWidget *parent,
                          const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor,
                              const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    QString valueOf(QWidget *editor) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    mutable QHash<int, QPixmap> pictures; // loaded as cells first show them
};
