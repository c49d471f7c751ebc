/*
 * Edits a cell through a drop-down whose items carry the stored text as their data. createEditor()
 * builds the items, setEditorData() selects by that data, and valueOf() reads it back, so the text
 * shown for an unnamed value is not what gets stored.
 */
#include "table/ListCellDelegate.h"

#include "batch/UnitColumns.h"
#include "table/UnitTableModel.h"

#include <QComboBox>

QWidget *ListCellDelegate::createEditor(QWidget *parent,
                                        const QStyleOptionViewItem &,
                                        const QModelIndex &index) const
{
    const UnitColumn &column = UnitTableModel::fieldOf(index.column());
    auto *list = new QComboBox(parent);
    list->setMaxVisibleItems(8);
    const QString stored = index.data(Qt::EditRole).toString();
    bool named = false;
    for (std::size_t k = 0; k < column.list->count; ++k) {
        const QString entry = QLatin1String(column.list->entries[k]);
        list->addItem(entry, entry);
        named = named || entry == stored;
    }
    // Without this item findData() would give -1 in setEditorData(), the box would show no choice,
    // and valueOf() would return an empty string.
    if (!named)
        list->insertItem(0, index.data(Qt::DisplayRole).toString(), stored);
    nameAfterCell(list, index);
    return list;
}

void ListCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *list = static_cast<QComboBox *>(editor);
    list->setCurrentIndex(list->findData(index.data(Qt::EditRole).toString()));
}

QString ListCellDelegate::valueOf(QWidget *editor) const
{
    return static_cast<QComboBox *>(editor)->currentData().toString();
}
