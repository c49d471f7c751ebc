#include "table/IconCellDelegate.h"

#include "table/UnitTableModel.h"
#include "widgets/IconGrid.h"
#include "widgets/IconPictures.h"
#include "widgets/PictureError.h"

#include <QIcon>
#include <QKeyEvent>

#include <algorithm>

namespace {

const char PickedProperty[] = "picked";

} // namespace

QWidget *IconCellDelegate::createEditor(QWidget *parent,
                                        const QStyleOptionViewItem &,
                                        const QModelIndex &index) const
{
    auto *grid = new IconGrid(parent);
    grid->setAutoFillBackground(true);
    connect(grid, &IconGrid::picked, this, [this, grid](int picture) {
        grid->setProperty(PickedProperty, picture);
        emit const_cast<IconCellDelegate *>(this)->commitData(grid);
        emit const_cast<IconCellDelegate *>(this)->closeEditor(grid);
    });
    nameAfterCell(grid, index);
    return grid;
}

void IconCellDelegate::updateEditorGeometry(QWidget *editor,
                                            const QStyleOptionViewItem &option,
                                            const QModelIndex &) const
{
    // The grid at the cell, kept inside the view.
    const QRect room = editor->parentWidget()->rect();
    QPoint at = option.rect.topLeft();
    at.setX(std::max(0, std::min(at.x(), room.width() - editor->width())));
    at.setY(std::max(0, std::min(at.y(), room.height() - editor->height())));
    editor->move(at);
}

void IconCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *grid = static_cast<IconGrid *>(editor);
    try {
        grid->fill();
    } catch (const PictureError &) {
        // A picture missing from the build leaves its cell blank; the rest can still be picked.
    }
    grid->setCurrent(index.data(UnitTableModel::PictureRole).toInt());
}

QString IconCellDelegate::valueOf(QWidget *editor) const
{
    const QVariant picked = editor->property(PickedProperty);
    return picked.isValid() ? QString::number(picked.toInt()) : QString();
}

void IconCellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    CellDelegate::initStyleOption(option, index);
    const int picture = index.data(UnitTableModel::PictureRole).toInt();
    if (picture < 1)
        return;
    auto found = pictures.find(picture);
    if (found == pictures.end()) {
        QPixmap pixmap;
        try {
            pixmap = QPixmap::fromImage(LoadIconPicture(picture));
        } catch (const PictureError &) {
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

bool IconCellDelegate::eventFilter(QObject *object, QEvent *event)
{
    // The grid takes its own keys (the arrows, Return and Space pick); only Escape closes it as
    // any editor. A picked grid has closed itself: the focus it loses as it hides closes nothing
    // more.
    if (event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape)
        return false;
    if (event->type() == QEvent::FocusOut && object->property(PickedProperty).isValid())
        return false;
    return CellDelegate::eventFilter(object, event);
}
