/*
 * Edits a set of names as a list of check boxes. The cell's text is split into names to tick the
 * boxes, and the ticked names are joined again into the text to store, so both ways rest on the
 * same pair of split and join functions. The item's text is the key between them.
 */
#include "table/PrerequisitesCellDelegate.h"

#include "batch/UnitColumns.h"
#include "record/UnitFields.h"

#include <QListWidget>

QWidget *PrerequisitesCellDelegate::createEditor(QWidget *parent,
                                                 const QStyleOptionViewItem &,
                                                 const QModelIndex &index) const
{
    auto *checks = new QListWidget(parent);
    for (std::size_t k = 0; k < Prerequisites.count; ++k) {
        auto *item = new QListWidgetItem(QLatin1String(Prerequisites.names[k]), checks);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        // The check box is drawn only once a state has been set; the flag alone does not bring it
        // up.
        item->setCheckState(Qt::Unchecked);
    }
    nameAfterCell(checks, index);
    return checks;
}

void PrerequisitesCellDelegate::updateEditorGeometry(QWidget *editor,
                                                     const QStyleOptionViewItem &option,
                                                     const QModelIndex &) const
{
    auto *checks = static_cast<QListWidget *>(editor);
    QRect area = option.rect;
    // Room for ten rows and the frame: rows of 20 pixels and a frame of 1 give 20 * 10 + 2 * 1 =
    // 202. The rest is reached by scrolling.
    area.setHeight(checks->sizeHintForRow(0) * 10 + 2 * checks->frameWidth());
    // The list may be wider than its cell, never narrower: with a hint of 150, a cell of 120 gives
    // 190 and one of 300 stays 300.
    area.setWidth(std::max(area.width(), checks->sizeHintForColumn(0) + 40));
    checks->setGeometry(area);
}

void PrerequisitesCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *checks = static_cast<QListWidget *>(editor);
    const QStringList held = SplitPrerequisiteNames(index.data(Qt::EditRole).toString());
    for (int k = 0; k < checks->count(); ++k) {
        QListWidgetItem *item = checks->item(k);
        item->setCheckState(held.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
    }
    checks->setCurrentRow(0);
}

QString PrerequisitesCellDelegate::valueOf(QWidget *editor) const
{
    const auto *checks = static_cast<QListWidget *>(editor);
    QStringList held;
    // The names come out in the list's order, whatever the order they were ticked in.
    for (int k = 0; k < checks->count(); ++k) {
        if (checks->item(k)->checkState() == Qt::Checked)
            held << checks->item(k)->text();
    }
    return JoinPrerequisiteNames(held);
}
