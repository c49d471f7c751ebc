#include "table/CellDelegate.h"

#include "batch/UnitColumns.h"
#include "record/UnitFields.h"
#include "table/UnitTableModel.h"
#include "ui/EditorError.h"
#include "ui/IconPictures.h"
#include "ui/Unit2.h"

#include <QAbstractProxyModel>
#include <QComboBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpressionValidator>

#include <algorithm>

namespace {

const char IndexProperty[] = "zarnCell";

// The cell in the table's own model, however the view sorts and filters it.
QModelIndex unitCell(const QModelIndex &index)
{
    if (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(index.model()))
        return proxy->mapToSource(index);
    return index;
}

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

// The checked structures, as export writes them.
QString checkedNames(const QListWidget *checks)
{
    QStringList held;
    for (int k = 0; k < checks->count(); ++k) {
        if (checks->item(k)->checkState() == Qt::Checked)
            held << checks->item(k)->text();
    }
    return held.join(QLatin1Char(';'));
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
    const UnitColumn &column = UnitColumns()[index.column() - 1];
    // "Cost of trike.wsa", as the cell is named.
    const QString cellName = index.data(Qt::AccessibleTextRole).toString();
    const QString name = cellName.left(cellName.lastIndexOf(QLatin1String(": ")));
    QWidget *editor = nullptr;
    switch (column.kind) {
    case ColumnKind::List:
    case ColumnKind::Movement: {
        // The entries, 8 at a time as the window's lists drop down; a stored value no entry
        // names stays first, as "value N", and is kept unless another entry is chosen.
        auto *list = new QComboBox(parent);
        list->setMaxVisibleItems(8);
        const QString stored = index.data(Qt::EditRole).toString();
        bool named = false;
        for (std::size_t k = 0; k < column.list->count; ++k) {
            const QString entry = QLatin1String(column.list->entries[k]);
            list->addItem(entry, entry);
            named = named || entry == stored;
        }
        if (!named)
            list->insertItem(0, index.data(Qt::DisplayRole).toString(), stored);
        editor = list;
        break;
    }
    case ColumnKind::Prerequisites: {
        auto *checks = new QListWidget(parent);
        for (std::size_t k = 0; k < Prerequisites.count; ++k) {
            auto *item = new QListWidgetItem(QLatin1String(Prerequisites.names[k]), checks);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            item->setCheckState(Qt::Unchecked);
        }
        editor = checks;
        break;
    }
    case ColumnKind::Icon: {
        // The editor's own 48-picture grid, in the cell's place: a click, or Return on the
        // keyboard cursor, picks; Escape leaves the icon as it was.
        auto *picker = new TForm2(parent);
        picker->setWindowFlags(Qt::Widget);
        connect(picker, &TForm2::iconPicked, this, [this, picker](int picture) {
            picker->setProperty("picked", picture);
            emit const_cast<CellDelegate *>(this)->commitData(picker);
            emit const_cast<CellDelegate *>(this)->closeEditor(picker);
        });
        editor = picker;
        break;
    }
    case ColumnKind::Number: {
        auto *line = new QLineEdit(parent);
        line->setFrame(false);
        if (column.kind == ColumnKind::Number) {
            line->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[0-9]*")), line));
        }
        const QPersistentModelIndex cell(unitCell(index));
        line->setProperty(IndexProperty, QVariant::fromValue(cell));
        connect(line, &QLineEdit::textChanged, line, [this, line, cell](const QString &text) {
            judge(line, units.refusalOf(cell, text));
        });
        editor = line;
        break;
    }
    }
    editor->setAccessibleName(name);
    return editor;
}

void CellDelegate::updateEditorGeometry(QWidget *editor,
                                        const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    if (auto *picker = qobject_cast<TForm2 *>(editor)) {
        // The grid at the cell, kept inside the view.
        const QRect room = picker->parentWidget()->rect();
        QPoint at = option.rect.topLeft();
        at.setX(std::max(0, std::min(at.x(), room.width() - picker->width())));
        at.setY(std::max(0, std::min(at.y(), room.height() - picker->height())));
        picker->move(at);
        return;
    }
    if (auto *checks = qobject_cast<QListWidget *>(editor)) {
        // The check list needs room for its names: ten rows below the cell's top.
        QRect area = option.rect;
        area.setHeight(checks->sizeHintForRow(0) * 10 + 2 * checks->frameWidth());
        area.setWidth(std::max(area.width(), checks->sizeHintForColumn(0) + 40));
        checks->setGeometry(area);
        return;
    }
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
}

void CellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    if (auto *picker = qobject_cast<TForm2 *>(editor)) {
        picker->showPicker(index.data(UnitTableModel::PictureRole).toInt());
    } else if (auto *list = qobject_cast<QComboBox *>(editor)) {
        list->setCurrentIndex(list->findData(text));
    } else if (auto *checks = qobject_cast<QListWidget *>(editor)) {
        const QStringList held = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (int k = 0; k < checks->count(); ++k) {
            QListWidgetItem *item = checks->item(k);
            item->setCheckState(held.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
        }
        checks->setCurrentRow(0);
    } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        line->setText(text);
    }
}

void CellDelegate::setModelData(QWidget *editor,
                                QAbstractItemModel *model,
                                const QModelIndex &index) const
{
    QString text;
    if (auto *picker = qobject_cast<TForm2 *>(editor)) {
        if (!picker->property("picked").isValid())
            return; // closed without a pick
        text = QString::number(picker->property("picked").toInt());
    } else if (auto *list = qobject_cast<QComboBox *>(editor)) {
        text = list->currentData().toString();
    } else if (auto *checks = qobject_cast<QListWidget *>(editor)) {
        text = checkedNames(checks);
    } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        text = line->text();
    }
    model->setData(index, text, Qt::EditRole);
}

void CellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const int picture = index.data(UnitTableModel::PictureRole).toInt();
    if (picture < 1)
        return;
    auto found = pictures.find(picture);
    if (found == pictures.end()) {
        QPixmap pixmap;
        try {
            pixmap = QPixmap::fromImage(LoadIconPicture(picture));
        } catch (const EditorError &) {
            // A picture missing from the build shows as its number alone.
        }
        found = pictures.insert(picture, pixmap);
    }
    if (found->isNull())
        return;
    option->features |= QStyleOptionViewItem::HasDecoration;
    option->icon = QIcon(*found);
    option->decorationSize = found->size();
}

bool CellDelegate::eventFilter(QObject *object, QEvent *event)
{
    if (auto *picker = qobject_cast<TForm2 *>(object)) {
        // The grid takes its own keys (the arrows, Return and Space pick); only Escape closes it
        // as any editor. A picked grid has closed itself: the focus it loses as it hides closes
        // nothing more.
        if (event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape)
            return false;
        if (event->type() == QEvent::FocusOut && picker->property("picked").isValid())
            return false;
    }
    if (event->type() == QEvent::KeyPress) {
        // Ctrl+Return gives the value to every selected cell, as Set… does.
        const auto *press = static_cast<QKeyEvent *>(event);
        const bool enter = press->key() == Qt::Key_Return || press->key() == Qt::Key_Enter;
        if (enter && (press->modifiers() & Qt::ControlModifier)) {
            auto *widget = qobject_cast<QWidget *>(object);
            if (auto *line = qobject_cast<QLineEdit *>(object)) {
                emit valueForSelection(widget, line->text());
                return true;
            }
            if (auto *list = qobject_cast<QComboBox *>(object)) {
                emit valueForSelection(widget, list->currentData().toString());
                return true;
            }
            if (auto *checks = qobject_cast<QListWidget *>(object)) {
                emit valueForSelection(widget, checkedNames(checks));
                return true;
            }
        }
    }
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
