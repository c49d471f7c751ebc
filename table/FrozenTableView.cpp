#include "table/FrozenTableView.h"

#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>

FrozenTableView::FrozenTableView(QWidget *parent)
    : QTableView(parent)
    , frozen(new QTableView(this))
{
    frozen->setObjectName(QStringLiteral("FrozenFileColumn"));
    frozen->setFocusPolicy(Qt::NoFocus);
    frozen->verticalHeader()->hide();
    frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen->setVerticalScrollMode(ScrollPerPixel);
    frozen->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
    // The copy is for the eye; the table's own first column is what the keyboard and screen
    // readers reach.
    frozen->setAccessibleName(QStringLiteral("File names"));
    viewport()->stackUnder(frozen);
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);

    connect(
        horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
            if (section == 0) {
                frozen->setColumnWidth(0, size);
                placeFrozen();
            }
        });
    connect(verticalHeader(),
            &QHeaderView::sectionResized,
            this,
            [this](int section, int, int size) { frozen->setRowHeight(section, size); });
    connect(frozen->verticalScrollBar(),
            &QAbstractSlider::valueChanged,
            verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(),
            &QAbstractSlider::valueChanged,
            frozen->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(horizontalScrollBar(),
            &QAbstractSlider::valueChanged,
            this,
            &FrozenTableView::snapSideways);
}

QList<int> FrozenTableView::columnStops() const
{
    QList<int> stops;
    const QHeaderView *header = horizontalHeader();
    for (int visual = 1; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (!header->isSectionHidden(column))
            stops << header->sectionPosition(column) - columnWidth(0);
    }
    return stops;
}

void FrozenTableView::snapSideways(int value)
{
    if (snapping)
        return;
    // Onward to the next stop, back to the one before: a step of the scroll bar or the wheel
    // moves at least one column.
    const QList<int> stops = columnStops();
    int to = value;
    if (value > sideways) {
        const auto next = std::lower_bound(stops.begin(), stops.end(), value);
        if (next != stops.end())
            to = *next;
    } else if (value < sideways) {
        const auto after = std::upper_bound(stops.begin(), stops.end(), value);
        if (after != stops.begin())
            to = *std::prev(after);
    }
    snapping = true;
    horizontalScrollBar()->setValue(to);
    snapping = false;
    sideways = horizontalScrollBar()->value();
}

void FrozenTableView::updateGeometries()
{
    QTableView::updateGeometries();
    // Room to scroll to the stop past the end, so that the last columns too are seen whole.
    QScrollBar *bar = horizontalScrollBar();
    const QList<int> stops = columnStops();
    const auto last = std::lower_bound(stops.begin(), stops.end(), bar->maximum());
    if (bar->maximum() > 0 && last != stops.end())
        bar->setMaximum(*last);
    frozen->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    placeFrozen();
}

void FrozenTableView::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
    frozen->setModel(model);
    frozen->setSelectionModel(selectionModel()); // its own delegate: it edits nothing
    showOnlyFirstColumn();
    connect(model, &QAbstractItemModel::modelReset, this, &FrozenTableView::showOnlyFirstColumn);
    connect(
        model, &QAbstractItemModel::columnsInserted, this, &FrozenTableView::showOnlyFirstColumn);
    placeFrozen();
    frozen->show();
}

void FrozenTableView::showOnlyFirstColumn()
{
    if (!model())
        return;
    for (int column = 1; column < model()->columnCount(); ++column)
        frozen->setColumnHidden(column, true);
    frozen->setColumnWidth(0, columnWidth(0));
}

void FrozenTableView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    placeFrozen();
}

void FrozenTableView::placeFrozen()
{
    frozen->setGeometry(verticalHeader()->width() + frameWidth(),
                        frameWidth(),
                        columnWidth(0),
                        viewport()->height() + horizontalHeader()->height());
}

void FrozenTableView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // The names are always in view: reaching one scrolls up or down, never sideways.
    const int sideways = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    if (index.column() == 0) {
        horizontalScrollBar()->setValue(sideways);
        return;
    }
    // A cell the copy would hide, however it was reached (Left, Right from the names, a click,
    // a search), comes out from under it.
    const int hidden = frozen->columnWidth(0) - visualRect(index).left();
    if (hidden > 0)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - hidden);
}
