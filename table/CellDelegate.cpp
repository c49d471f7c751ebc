#include "table/CellDelegate.h"

#include "batch/UnitColumns.h"
#include "table/UnitTableModel.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {

const char IndexProperty[] = "zarnCell";

// Shows in the editor whether the cell would take its text.
void judge(QLineEdit *editor, const QString &refusal)
{
    QPalette palette
        = editor->parentWidget() ? editor->parentWidget()->palette() : editor->palette();
    if (!refusal.isEmpty())
        palette.setColor(QPalette::Base, RefusedBase(palette.color(QPalette::Base)));
    editor->setPalette(palette);
    editor->setToolTip(refusal);
    editor->setAccessibleDescription(refusal);
}

} // namespace

QColor RefusedBase(const QColor &base)
{
    return QColor((base.red() + 255 * 2) / 3, base.green() * 2 / 3, base.blue() * 2 / 3);
}

CellDelegate::CellDelegate(const UnitTableModel &model, QObject *parent)
    : QStyledItemDelegate(parent)
    , units(model)
{
}

QWidget *CellDelegate::createEditor(QWidget *parent,
                                    const QStyleOptionViewItem &,
                                    const QModelIndex &index) const
{
    auto *editor = new QLineEdit(parent);
    editor->setFrame(false);
    const UnitColumn &column = UnitColumns()[index.column() - 1];
    if (column.kind == ColumnKind::Number) {
        editor->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), editor));
    }
    // "Cost of trike.wsa", as the cell is named.
    const QString name = index.data(Qt::AccessibleTextRole).toString();
    editor->setAccessibleName(name.left(name.lastIndexOf(QLatin1String(": "))));
    editor->setProperty(IndexProperty, QVariant::fromValue(QPersistentModelIndex(index)));
    connect(editor, &QLineEdit::textChanged, editor, [this, editor, index](const QString &text) {
        judge(editor, units.refusalOf(index, text));
    });
    return editor;
}

void CellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    static_cast<QLineEdit *>(editor)->setText(index.data(Qt::EditRole).toString());
}

void CellDelegate::setModelData(QWidget *editor,
                                QAbstractItemModel *model,
                                const QModelIndex &index) const
{
    model->setData(index, static_cast<QLineEdit *>(editor)->text(), Qt::EditRole);
}

bool CellDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *editor = qobject_cast<QLineEdit *>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab
            || key == Qt::Key_Backtab) {
            const auto index = editor->property(IndexProperty).value<QPersistentModelIndex>();
            const QString refusal = units.refusalOf(index, editor->text());
            if (!refusal.isEmpty()) {
                judge(editor, refusal);
                return true; // the editor stays open until its text is right, or Escape
            }
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
