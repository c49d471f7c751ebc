#pragma once

#include "table/CellDelegate.h"

class UnitTableModel;

// A number cell: decimal digits alone, as the editor's boxes take them; a text its field would
// refuse turns the editor red with the refusal's sentence, as its tooltip and for a screen
// reader, and Return or Tab then keep the editor open until the text is right, or Escape.
class NumberCellDelegate : public CellDelegate
{
    Q_OBJECT

public:
    explicit NumberCellDelegate(const UnitTableModel &model, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent,
                          const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    QString valueOf(QWidget *editor) const override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    const UnitTableModel &units;
};
