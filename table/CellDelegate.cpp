/*
 * Gives the table's editors their shared behaviour: the value from valueOf goes into the edited
 * cell through setModelData or, on Ctrl+Return, out through valueForSelection. UnitCell maps a
 * view's cell back to the model behind its proxy.
 */
#include "table/CellDelegate.h"

#include "table/UnitTableModel.h"

#include <QAbstractProxyModel>
#include <QKeyEvent>

QModelIndex UnitCell(const QModelIndex &index)
{
    if (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(index.model()))
        return proxy->mapToSource(index);
    return index;
}

void CellDelegate::setModelData(QWidget *editor,
                                QAbstractItemModel *model,
                                const QModelIndex &index) const
{
    const QString value = valueOf(editor);
    // Null, not merely empty, means there is nothing to store: an empty string is a value and is
    // passed to the model.
    if (!value.isNull())
        model->setData(index, value, Qt::EditRole);
}

void CellDelegate::nameAfterCell(QWidget *editor, const QModelIndex &index)
{
    editor->setAccessibleName(index.data(UnitTableModel::CellNameRole).toString());
}

bool CellDelegate::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        // Ctrl+Return gives the value to every selected cell, as Set… does.
        const auto *press = static_cast<QKeyEvent *>(event);
        const bool enter = press->key() == Qt::Key_Return || press->key() == Qt::Key_Enter;
        auto *editor = qobject_cast<QWidget *>(object);
        if (enter && (press->modifiers() & Qt::ControlModifier) && editor) {
            const QString value = valueOf(editor);
            if (!value.isNull()) {
                emit valueForSelection(editor, value);
                // The key ends here, so the base class does not also commit this editor and close
                // it.
                return true;
            }
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
