#pragma once

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

class UnitTableModel;

// Edits a cell of the table in place with the field's rule. A number takes digits only; a text
// its field would refuse turns the editor red with the refusal's sentence, as its tooltip and
// for a screen reader, and Return then keeps the editor open. A list or the movement type drops
// down its entries; the prerequisites are a check list of the 19 names; the icon takes a
// picture's number. Ctrl+Return offers the editor's value to every selected cell.
class CellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CellDelegate(const UnitTableModel &model, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent,
                          const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor,
                              const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor,
                      QAbstractItemModel *model,
                      const QModelIndex &index) const override;

signals:
    // Ctrl+Return in an editor: its value, as export writes it, for every selected cell.
    void valueForSelection(QWidget *editor, const QString &value);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    const UnitTableModel &units;
    mutable QHash<int, QPixmap> pictures; // loaded as cells first show them
};

// The red of a text its field refuses: the editor's own background, tinted, so that the text
// stays readable.
QColor RefusedBase(const QColor &base);
