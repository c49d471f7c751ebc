/*
 * Edits a number in a line edit and asks the table model, at each change of the text and again at
 * a key that would leave the cell, whether the field would refuse it. The model's sentence is
 * shown on the editor, and an empty one means the text is accepted. The cell travels with the
 * editor as a property, since the event filter is given only the editor.
 */
#include "table/NumberCellDelegate.h"

#include "table/UnitTableModel.h"
#include "widgets/FieldMarks.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

const char CellProperty[] = "zarnCell";

} // namespace

NumberCellDelegate::NumberCellDelegate(const UnitTableModel &model, QObject *parent)
    : CellDelegate(parent)
    , units(model)
{
}

QWidget *NumberCellDelegate::createEditor(QWidget *parent,
                                          const QStyleOptionViewItem &,
                                          const QModelIndex &index) const
{
    auto *line = new QLineEdit(parent);
    line->setFrame(false);
    DigitsOnlyValidator(line);
    // A persistent index follows its cell when rows are inserted or moved while the editor is
    // open; a plain one could come to name another unit.
    const QPersistentModelIndex cell(UnitCell(index));
    line->setProperty(CellProperty, QVariant::fromValue(cell));
    // The editor is also the connection's context, so the handler goes when the editor does. Text
    // put in by setEditorData() is checked here too.
    connect(line, &QLineEdit::textChanged, line, [this, line, cell](const QString &text) {
        ShowRefusal(line, units.refusalOf(cell, text));
    });
    nameAfterCell(line, index);
    return line;
}

void NumberCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    static_cast<QLineEdit *>(editor)->setText(index.data(Qt::EditRole).toString());
}

QString NumberCellDelegate::valueOf(QWidget *editor) const
{
    return static_cast<QLineEdit *>(editor)->text();
}

bool NumberCellDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *editor = qobject_cast<QLineEdit *>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        const auto *press = static_cast<QKeyEvent *>(event);
        const int key = press->key();
        const bool leaves = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab
                            || key == Qt::Key_Backtab;
        // With Ctrl held the key goes to the base class unchecked, as do Escape and a loss of
        // focus.
        if (leaves && !(press->modifiers() & Qt::ControlModifier)) {
            const auto cell = editor->property(CellProperty).value<QPersistentModelIndex>();
            const QString refusal = units.refusalOf(cell, editor->text());
            if (!refusal.isEmpty()) {
                ShowRefusal(editor, refusal);
                return true; // the editor stays open until its text is right, or Escape
            }
        }
    }
    return CellDelegate::eventFilter(object, event);
}
