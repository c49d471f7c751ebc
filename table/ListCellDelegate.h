#pragma once

#include "table/CellDelegate.h"

// A list cell or the movement type: its entries drop down, 8 at a time as the window's lists
// do; a stored value no entry names stays first, as "value N", and is kept unless another entry
// is chosen.
class ListCellDelegate : public CellDelegate
{
    Q_OBJECT

public:
    using CellDelegate::CellDelegate;

    QWidget *createEditor(QWidget *parent,
                          const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    QString valueOf(QWidget *editor) const override;
};
