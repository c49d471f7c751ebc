#include "table/ColumnLayout.h"

#include "table/TableSettings.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>

namespace {

const QString OrderKey = QStringLiteral("columns/order");
const QString HiddenKey = QStringLiteral("columns/hidden");

} // namespace

ColumnLayout::ColumnLayout(QTableView &view, QObject *parent)
    : QObject(parent)
    , view(view)
    , header(*view.horizontalHeader())
    , columns(new QMenu(QStringLiteral("&Columns"), &view))
{
    columns->setObjectName(QStringLiteral("ColumnsMenu"));
    for (int column = 1; column < header.count(); ++column) {
        QAction *shown = columns->addAction(caption(column));
        shown->setObjectName(QStringLiteral("ShowColumn%1").arg(column));
        shown->setCheckable(true);
        shown->setChecked(!view.isColumnHidden(column));
        connect(shown, &QAction::toggled, this, [this, column](bool on) {
            this->view.setColumnHidden(column, !on);
            keep();
        });
    }
    header.setSectionsMovable(true);
    header.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&header, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        columns->popup(header.mapToGlobal(at));
    });
    connect(&header, &QHeaderView::sectionMoved, this, [this] {
        // The file names lead, under their copy that stays in view.
        if (header.visualIndex(0) != 0) {
            // moveSection() emits sectionMoved in its turn; blocked, it does not enter this
            // handler again, and keep() runs once, on the corrected order.
            const QSignalBlocker quiet(header);
            header.moveSection(header.visualIndex(0), 0);
        }
        keep();
    });
    restore();
}

QString ColumnLayout::caption(int column) const
{
    // The caption is both the menu's text and the key in the settings, so a caption reworded loses
    // its saved place and hidden state.
    return view.model()->headerData(column, Qt::Horizontal, Qt::AccessibleTextRole).toString();
}

void ColumnLayout::restore()
{
    const TableSettings kept;
    const QStringList order = kept.value(OrderKey).toStringList();
    const QStringList hidden = kept.value(HiddenKey).toStringList();
    restoring = true;
    // Each caption kept, in its order, after the file names; a caption the table no longer has
    // is passed over, and a column new since stays where it is.
    int place = 1;
    for (const QString &name : order) {
        for (int column = 1; column < header.count(); ++column) {
            if (caption(column) == name) {
                header.moveSection(header.visualIndex(column), place++);
                break;
            }
        }
    }
    for (QAction *shown : columns->actions())
        shown->setChecked(!hidden.contains(shown->text()));
    restoring = false;
}

void ColumnLayout::keep() const
{
    if (restoring)
        return;
    QStringList order, hidden;
    for (int visual = 1; visual < header.count(); ++visual)
        order << caption(header.logicalIndex(visual));
    for (int column = 1; column < header.count(); ++column) {
        if (view.isColumnHidden(column))
            hidden << caption(column);
    }
    TableSettings kept;
    kept.setValue(OrderKey, order);
    kept.setValue(HiddenKey, hidden);
}
