#include "table/ChartDock.h"

#include "batch/Formula.h"
#include "batch/Unit.h"
#include "record/QuotedText.h"
#include "record/RecordError.h"
#include "table/ChartView.h"
#include "table/TableSettings.h"
#include "table/UnitFilterModel.h"
#include "table/UnitTableModel.h"

#include <QBuffer>
#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QSvgGenerator>
#include <QTableView>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

QComboBox *columnChoice(const char *name, QWidget *parent)
{
    auto *choice = new QComboBox(parent);
    choice->setObjectName(QLatin1String(name));
    choice->setAccessibleName(QLatin1String(name[0] == 'X' ? "X column" : "Y column"));
    choice->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return choice;
}

} // namespace

ChartDock::ChartDock(UnitTableModel &model,
                     UnitFilterModel &rows,
                     QTableView &table,
                     QWidget *parent)
    : QDockWidget(QStringLiteral("Chart"), parent)
    , model(model)
    , rows(rows)
    , table(table)
    , xChoice(columnChoice("XColumn", this))
    , yChoice(columnChoice("YColumn", this))
    , view(new ChartView::View(*this, this))
    , note(new QLabel(this))
    , outlierList(new QListWidget(this))
{
    setObjectName(QStringLiteral("ChartDock"));
    view->setObjectName(QStringLiteral("Chart"));
    view->setAccessibleName(QStringLiteral("Chart"));
    note->setObjectName(QStringLiteral("ChartNote"));
    note->setWordWrap(true);
    note->setTextFormat(Qt::PlainText);
    outlierList->setObjectName(QStringLiteral("Outliers"));
    outlierList->setAccessibleName(QStringLiteral("Outliers"));
    outlierList->setWordWrap(true);
    layOut();
    fillColumnChoices();
    followChanges();
    changeEvent(nullptr);
}

void ChartDock::layOut()
{
    auto *save = new QPushButton(QStringLiteral("&Save Chart As…"), this);
    save->setObjectName(QStringLiteral("SaveChartAs"));
    connect(save, &QPushButton::clicked, this, &ChartDock::saveRequested);
    auto *choices = new QHBoxLayout;
    const std::pair<const char *, QComboBox *> axes[] = {{"&X:", xChoice}, {"&Y:", yChoice}};
    for (const auto &[text, choice] : axes) {
        auto *label = new QLabel(QString::fromUtf8(text), this);
        label->setBuddy(choice);
        choices->addWidget(label);
        choices->addWidget(choice);
    }
    choices->addStretch();
    choices->addWidget(save);
    auto *outliersLabel = new QLabel(QStringLiteral("&Outliers:"), this);
    outliersLabel->setBuddy(outlierList);
    // The outliers listed beside the chart, the line's sentence beneath it.
    auto *listed = new QVBoxLayout;
    listed->addWidget(outliersLabel);
    listed->addWidget(outlierList);
    auto *charted = new QVBoxLayout;
    charted->addWidget(view, 1);
    charted->addWidget(note);
    auto *beside = new QHBoxLayout;
    beside->addLayout(charted, 3);
    beside->addLayout(listed, 1);
    auto *inside = new QWidget(this);
    auto *layout = new QVBoxLayout(inside);
    layout->addLayout(choices);
    layout->addLayout(beside, 1);
    setWidget(inside);
}

void ChartDock::followChanges()
{
    view->clicked = [this](QPointF at) {
        selectRow(rowAt(at));
    };
    view->tipAt = [this](QPointF at) {
        const int row = rowAt(at);
        for (const Point &point : shown) {
            if (point.row == row)
                return pointText(point);
        }
        return QString();
    };
    connect(outlierList, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        selectRow(item->data(Qt::UserRole).toInt());
    });
    for (QComboBox *choice : {xChoice, yChoice}) {
        connect(choice, &QComboBox::currentIndexChanged, this, &ChartDock::scheduleRefresh);
        // The user's choice, kept for the next run.
        connect(choice, &QComboBox::activated, this, [this] {
            TableSettings kept;
            kept.setValue(QStringLiteral("chart/x"), xChoice->currentText());
            kept.setValue(QStringLiteral("chart/y"), yChoice->currentText());
        });
    }
    // Every change of what the filter shows, of a value, of the order or of the reference.
    connect(&rows, &QAbstractItemModel::dataChanged, this, &ChartDock::scheduleRefresh);
    connect(&rows, &QAbstractItemModel::layoutChanged, this, &ChartDock::scheduleRefresh);
    connect(&rows, &QAbstractItemModel::modelReset, this, &ChartDock::scheduleRefresh);
    connect(&rows, &QAbstractItemModel::rowsInserted, this, &ChartDock::scheduleRefresh);
    connect(&rows, &QAbstractItemModel::rowsRemoved, this, &ChartDock::scheduleRefresh);
    connect(&model, &UnitTableModel::referenceChanged, this, &ChartDock::scheduleRefresh);
    connect(&model, &QAbstractItemModel::columnsInserted, this, &ChartDock::fillColumnChoices);
    connect(&model, &QAbstractItemModel::columnsRemoved, this, &ChartDock::fillColumnChoices);
    connect(table.selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        noteSelection();
        view->points->update();
    });
}

void ChartDock::noteSelection()
{
    // By the model's rows, which a sort leaves be; a reset empties the selection unannounced,
    // so a redraw looks again too.
    view->points->selected.clear();
    for (const QItemSelectionRange &range : table.selectionModel()->selection()) {
        for (int r = range.top(); r <= range.bottom(); ++r)
            view->points->selected.insert(rows.mapToSource(rows.index(r, 0)).row());
    }
}

ChartDock::~ChartDock() = default;

QWidget *ChartDock::chartWidget() const
{
    return view;
}

void ChartDock::fillColumnChoices()
{
    // The choices kept by caption, so that a column added or removed moves neither.
    const QString x = xChoice->currentText(), y = yChoice->currentText();
    const QSignalBlocker quietX(xChoice), quietY(yChoice);
    xChoice->clear();
    yChoice->clear();
    for (int column = 1; column < model.columnCount(); ++column) {
        if (!model.isNumberColumn(column))
            continue;
        const QString caption
            = model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        xChoice->addItem(caption, column);
        yChoice->addItem(caption, column);
    }
    // At first the columns charted last time, else Cost against Health points: what a unit
    // costs against what it takes to kill.
    const TableSettings kept;
    const QString firstX = kept.value(QStringLiteral("chart/x"), QStringLiteral("Cost")).toString();
    const QString firstY
        = kept.value(QStringLiteral("chart/y"), QStringLiteral("Health points")).toString();
    xChoice->setCurrentIndex(std::max(0, xChoice->findText(x.isEmpty() ? firstX : x)));
    yChoice->setCurrentIndex(std::max(0, yChoice->findText(y.isEmpty() ? firstY : y)));
    scheduleRefresh();
}

bool ChartDock::setColumns(int x, int y)
{
    const int atX = xChoice->findData(x), atY = yChoice->findData(y);
    if (atX < 0 || atY < 0)
        return false;
    xChoice->setCurrentIndex(atX);
    yChoice->setCurrentIndex(atY);
    return true;
}

int ChartDock::xColumn() const
{
    return xChoice->currentData().toInt();
}

int ChartDock::yColumn() const
{
    return yChoice->currentData().toInt();
}

void ChartDock::scheduleRefresh()
{
    // One drawing for all the signals of one change: a bulk edit of every unit is one.
    if (pending)
        return;
    pending = true;
    QMetaObject::invokeMethod(this, &ChartDock::refresh, Qt::QueuedConnection);
}

void ChartDock::showEvent(QShowEvent *event)
{
    QDockWidget::showEvent(event);
    scheduleRefresh();
}

void ChartDock::changeEvent(QEvent *event)
{
    if (event)
        QDockWidget::changeEvent(event);
    if (event && event->type() != QEvent::PaletteChange)
        return;
    const bool dark = ChartView::isDark(palette());
    view->chart()->setTheme(dark ? QChart::ChartThemeDark : QChart::ChartThemeLight);
    view->points->marks = ChartView::marksFor(dark);
    view->fitLine->setPen(QPen(palette().color(QPalette::WindowText), 1.5, Qt::DashLine));
    view->points->update();
}

void ChartDock::refresh()
{
    pending = false;
    // A hidden chart costs nothing; it is drawn again when shown.
    if (!isVisible())
        return;
    collectPoints();
    showFit();
    noteSelection();
    view->points->update();
    emit refreshed();
}

void ChartDock::collectPoints()
{
    shown.clear();
    const int x = xColumn(), y = yColumn();
    if (x <= 0 || y <= 0)
        return;
    shown.reserve(std::size_t(rows.rowCount()));
    for (int r = 0; r < rows.rowCount(); ++r) {
        const int row = rows.mapToSource(rows.index(r, 0)).row();
        const std::optional<double> ownX = model.numberAt(row, x), ownY = model.numberAt(row, y);
        if (!ownX || !ownY)
            continue;
        Point point{row, *ownX, *ownY, std::nullopt};
        if (model.hasReference(row)) {
            const std::optional<double> theirX = model.numberAt(row, x, true);
            const std::optional<double> theirY = model.numberAt(row, y, true);
            if (theirX && theirY)
                point.reference = BalancePoint{*theirX, *theirY};
        }
        shown.push_back(point);
    }
}

namespace {

// The data's range with a margin, so that no point sits on an axis; one value alone gets room
// on either side.
std::pair<double, double> paddedRange(double low, double high)
{
    if (low == high)
        return {low - 1, high + 1};
    const double margin = (high - low) * 0.06;
    return {low - margin, high + margin};
}

} // namespace

void ChartDock::showFit()
{
    std::vector<BalancePoint> values;
    values.reserve(shown.size());
    for (const Point &point : shown)
        values.push_back({point.x, point.y});
    line = FitBalance(values);
    placeAxes();
    QList<QPointF> ends;
    if (line.line) {
        for (const double x : {view->xAxis->min(), view->xAxis->max()})
            ends.append({x, line.line->intercept + line.line->slope * x});
    }
    view->fitLine->replace(ends);
    describe(listOutliers(values));
}

void ChartDock::placeAxes()
{
    // Every point in view, the references' too.
    double lowX = 0, highX = 1, lowY = 0, highY = 1;
    bool first = true;
    const auto widen = [&](double x, double y) {
        lowX = first ? x : std::min(lowX, x);
        highX = first ? x : std::max(highX, x);
        lowY = first ? y : std::min(lowY, y);
        highY = first ? y : std::max(highY, y);
        first = false;
    };
    for (const Point &point : shown) {
        widen(point.x, point.y);
        if (point.reference)
            widen(point.reference->x, point.reference->y);
    }
    const auto [x0, x1] = paddedRange(lowX, highX);
    const auto [y0, y1] = paddedRange(lowY, highY);
    // Round numbers at the ticks, the points placed on the axes' ranges as they then are.
    for (const auto &[axis, low, high, title] :
         {std::tuple(view->xAxis, x0, x1, xChoice->currentText()),
          std::tuple(view->yAxis, y0, y1, yChoice->currentText())}) {
        axis->setRange(low, high);
        axis->applyNiceNumbers();
        axis->setLabelFormat(QStringLiteral("%.4g"));
        axis->setTitleText(title);
    }
    view->points->range = QRectF(QPointF(view->xAxis->min(), view->yAxis->min()),
                                 QPointF(view->xAxis->max(), view->yAxis->max()));
}

QStringList ChartDock::listOutliers(const std::vector<BalancePoint> &values)
{
    view->points->outliers.clear();
    outlierList->clear();
    QStringList named;
    for (const std::size_t at : line.outliers) {
        const Point &point = shown[at];
        view->points->outliers.insert(point.row);
        const double off = line.residual(values[at]);
        auto *item
            = new QListWidgetItem(QStringLiteral("%1; %2 %3 the line, %4 σ")
                                      .arg(pointText(point),
                                           FormulaValueText(std::abs(off)),
                                           QLatin1String(off > 0 ? "above" : "below"),
                                           FormulaValueText(std::abs(off) / line.line->deviation)),
                                  outlierList);
        item->setData(Qt::UserRole, point.row);
        named << unitName(point.row);
    }
    return named;
}

void ChartDock::describe(const QStringList &outliers)
{
    const QString units = Counted(qsizetype(shown.size()), "unit", "units");
    QString said = line.line ? QStringLiteral("%1; the line: %2 = %3 + %4 × %5; %6.")
                                   .arg(units,
                                        yChoice->currentText(),
                                        FormulaValueText(line.line->intercept),
                                        QString::number(line.line->slope, 'g', 3),
                                        xChoice->currentText(),
                                        line.outliers.empty()
                                            ? QStringLiteral("no unit more than two deviations "
                                                             "from it")
                                            : Counted(qsizetype(line.outliers.size()),
                                                      "unit more than two deviations from it",
                                                      "units more than two deviations from it"))
                             : QStringLiteral("%1. %2").arg(units, line.noLine);
    const bool referenced = std::any_of(
        shown.begin(), shown.end(), [](const Point &point) { return point.reference.has_value(); });
    if (referenced)
        said += QStringLiteral(" Hollow: the reference's values, joined to each unit's own.");
    note->setText(said);
    // A screen reader hears the sentence and the outliers' names.
    QString heard = QStringLiteral("%1 against %2: %3")
                        .arg(yChoice->currentText(), xChoice->currentText(), said);
    if (!outliers.isEmpty())
        heard += QStringLiteral(" Outliers: ") + outliers.join(QStringLiteral(", "))
                 + QLatin1Char('.');
    view->setAccessibleDescription(heard);
}

QString ChartDock::unitName(int row) const
{
    return model.index(row, UnitTableModel::FileColumn).data(UnitTableModel::SortRole).toString();
}

QString ChartDock::pointText(const Point &point) const
{
    return QStringLiteral("%1: %2 %3, %4 %5")
        .arg(unitName(point.row),
             xChoice->currentText(),
             FormulaValueText(point.x),
             yChoice->currentText(),
             FormulaValueText(point.y));
}

std::optional<QPointF> ChartDock::positionOf(int row, bool reference) const
{
    for (const Point &point : shown) {
        if (point.row != row)
            continue;
        if (reference && !point.reference)
            return std::nullopt;
        const QPointF inChart = reference
                                    ? view->points->place(point.reference->x, point.reference->y)
                                    : view->points->place(point.x, point.y);
        return QPointF(view->mapFromScene(view->chart()->mapToScene(inChart)));
    }
    return std::nullopt;
}

int ChartDock::rowAt(const QPointF &position) const
{
    // The nearest own point within reach of a pointer's click; the last drawn on a tie.
    const QPointF inChart = view->chart()->mapFromScene(view->mapToScene(position.toPoint()));
    int found = -1;
    double best = 8 * 8;
    for (const Point &point : shown) {
        const QPointF off = view->points->place(point.x, point.y) - inChart;
        const double distance = off.x() * off.x() + off.y() * off.y();
        if (distance <= best) {
            best = distance;
            found = point.row;
        }
    }
    return found;
}

void ChartDock::selectRow(int row)
{
    if (row < 0)
        return;
    // The row as the table now shows it, however it is sorted.
    const QModelIndex shownAt = rows.mapFromSource(model.index(row, UnitTableModel::FileColumn));
    if (!shownAt.isValid())
        return;
    table.selectRow(shownAt.row());
    table.scrollTo(shownAt);
}

void ChartDock::saveChart(const QString &path) const
{
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgGenerator picture;
        picture.setOutputDevice(&bytes);
        picture.setSize(view->size());
        picture.setViewBox(view->rect());
        picture.setTitle(
            QStringLiteral("%1 against %2").arg(yChoice->currentText(), xChoice->currentText()));
        QPainter painter(&picture);
        view->render(&painter);
    } else {
        view->grab().save(&bytes, "PNG");
    }
    WriteOutputFile(path, bytes.data());
}
