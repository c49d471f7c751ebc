// Seeing the balance in the table: computed columns that follow every change, sort as numbers
// and are never written; and the chart of two columns, its line and outliers against values
// worked out by hand, its reference points, its clicks and its pixels.

#include "support/DesignOffsets.h"
#include "support/PrivateSettings.h"
#include "support/TestFiles.h"
#include "table/BalanceFit.h"
#include "table/ChartDock.h"
#include "table/ComputedColumns.h"
#include "table/TableWindow.h"
#include "table/UnitFilterModel.h"
#include "table/UnitTableModel.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <memory>

namespace {

// A unit of the sample army with its own Cost and Health points.
QByteArray unitWith(int cost, int health, int attack = 25)
{
    QByteArray bytes = readFile(QStringLiteral(ZARN_SOURCE_DIR "/examples/army/trike.wsa"));
    putWord(bytes, Offset::Cost, cost);
    putWord(bytes, Offset::HealthPoints, health);
    putWord(bytes, 84, attack); // Attack
    return bytes;
}

} // namespace

class TestBalanceChart : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void theFitIsTheLeastSquaresLine_data();
    void theFitIsTheLeastSquaresLine();
    void aComputedColumnFollowsEditsAndUndoAndSortsAsANumber();
    void aComputedColumnIsCheckedKeptRemovedAndNeverWritten();
    void aComputedColumnIsComparedWithTheReference();
    void theChartDrawsTheLineAndListsTheOutliers();
    void theChartShowsTheReferenceAndSelectsByClick();
    void theChartIsSavedAndReadsInTheDarkPalette();

private:
    void showUnits(const QList<std::pair<int, int>> &costAndHealth);
    ChartDock &showChart();
    int rowOf(const QString &name) const
    {
        for (int row = 0; row < window->units().rowCount(); ++row) {
            if (window->units().index(row, 0).data().toString() == name)
                return row;
        }
        return -1;
    }
    QStringList shownNames() const
    {
        QStringList names;
        for (int row = 0; row < window->shownRows().rowCount(); ++row)
            names << window->shownRows().index(row, 0).data().toString();
        return names;
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TableWindow> window;
    QStringList failures;
};

void TestBalanceChart::init()
{
    UsePrivateSettings();
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    failures.clear();
}

void TestBalanceChart::cleanup()
{
    window.reset();
    dir.reset();
}

void TestBalanceChart::showUnits(const QList<std::pair<int, int>> &costAndHealth)
{
    for (qsizetype at = 0; at < costAndHealth.size(); ++at)
        writeFile(dir->filePath(QStringLiteral("u%1.wsa").arg(at + 1, 2, 10, QLatin1Char('0'))),
                  unitWith(costAndHealth[at].first, costAndHealth[at].second));
    window = std::make_unique<TableWindow>();
    window->prompts.showFailure = [this](const QString &message) {
        failures << message;
    };
    QVERIFY(window->showFolder(dir->path()));
    window->resize(1100, 900);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

ChartDock &TestBalanceChart::showChart()
{
    ChartDock &chart = window->chart();
    QSignalSpy drawn(&chart, &ChartDock::refreshed);
    window->findChild<QAction *>("ShowChart")->trigger();
    if (drawn.isEmpty())
        drawn.wait();
    return chart;
}

void TestBalanceChart::theFitIsTheLeastSquaresLine_data()
{
    QTest::addColumn<QList<double>>("xs");
    QTest::addColumn<QList<double>>("ys");
    QTest::addColumn<QString>("noLine");
    QTest::addColumn<double>("intercept");
    QTest::addColumn<double>("slope");
    QTest::addColumn<double>("deviation");
    QTest::addColumn<QList<int>>("outliers");
    // Worked by hand: x 1 to 9 and 30, y ten times x but the fifth 80. The mean of y is 78, the
    // line 3.904 + 9.880 x, the residuals' deviation 10.006 (8 degrees of freedom), the fifth
    // 26.70 above the line; the last, 222 from the mean, is on the line.
    const QList<double> xs{1, 2, 3, 4, 5, 6, 7, 8, 9, 30};
    QTest::newRow("one above the line")
        << xs << QList<double>{10, 20, 30, 40, 80, 60, 70, 80, 90, 300} << QString() << 3.90361
        << 9.87952 << 10.00602 << QList<int>{4};
    QTest::newRow("one below the line")
        << xs << QList<double>{10, 20, 30, 40, 50, 60, 20, 80, 90, 300} << QString() << -5.30120
        << 10.04016 << 16.76677 << QList<int>{6};
    QTest::newRow("all on a line") << QList<double>{1, 2, 3, 4} << QList<double>{3, 5, 7, 9}
                                   << QString() << 1.0 << 2.0 << 0.0 << QList<int>{};
    QTest::newRow("two units") << QList<double>{1, 2} << QList<double>{1, 5}
                               << "No line: it takes three units or more." << 0.0 << 0.0 << 0.0
                               << QList<int>{};
    QTest::newRow("every x the same")
        << QList<double>{5, 5, 5} << QList<double>{1, 2, 3} << "No line: every unit has the same x."
        << 0.0 << 0.0 << 0.0 << QList<int>{};
}

void TestBalanceChart::theFitIsTheLeastSquaresLine()
{
    QFETCH(QList<double>, xs);
    QFETCH(QList<double>, ys);
    QFETCH(QString, noLine);
    std::vector<BalancePoint> points;
    for (qsizetype at = 0; at < xs.size(); ++at)
        points.push_back({xs[at], ys[at]});
    const BalanceFit fit = FitBalance(points);
    QCOMPARE(fit.noLine, noLine);
    QCOMPARE(fit.line.has_value(), noLine.isEmpty());
    QList<int> outliers;
    for (const std::size_t at : fit.outliers)
        outliers << int(at);
    QTEST(outliers, "outliers");
    if (!fit.line)
        return;
    QFETCH(double, intercept);
    QFETCH(double, slope);
    QFETCH(double, deviation);
    QVERIFY2(std::abs(fit.line->intercept - intercept) < 1e-4,
             qPrintable(QString::number(fit.line->intercept)));
    QVERIFY2(std::abs(fit.line->slope - slope) < 1e-4,
             qPrintable(QString::number(fit.line->slope)));
    QVERIFY2(std::abs(fit.line->deviation - deviation) < 1e-4,
             qPrintable(QString::number(fit.line->deviation)));
}

void TestBalanceChart::aComputedColumnFollowsEditsAndUndoAndSortsAsANumber()
{
    // Cost / 100: 16, 2.7, 2.67 and 9. As text 16 comes first; digit runs compared as numbers
    // put 2.7 before 2.67.
    showUnits({{1600, 130}, {270, 300}, {267, 120}, {900, 50}});
    window->prompts.askComputedColumn = [] {
        return std::pair<QString, QString>("Hundreds", "Cost / 100");
    };
    window->findChild<QAction *>("AddColumn")->trigger();
    QVERIFY(failures.isEmpty());
    UnitTableModel &units = window->units();
    const int column = units.columnCount() - 1;
    QCOMPARE(units.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(), "Hundreds");
    QCOMPARE(window->shownRows().headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString(),
             "Hundreds = Cost / 100");
    QTableView *view = window->view();
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(view);
    const auto spoken = [&](int row) {
        return table->tableInterface()->cellAt(row, column)->text(QAccessible::Name);
    };
    QCOMPARE(spoken(0), "Hundreds of u01.wsa: 16");
    QCOMPARE(spoken(2), "Hundreds of u03.wsa: 2.67");

    // Sorted by a click on its caption: as numbers.
    view->scrollTo(window->shownRows().index(0, column));
    QHeaderView *header = view->horizontalHeader();
    QTest::mouseClick(header->viewport(),
                      Qt::LeftButton,
                      {},
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    QCOMPARE(shownNames(), QStringList({"u03.wsa", "u02.wsa", "u04.wsa", "u01.wsa"}));

    // An edit shows at once, and so does its undo; the order follows.
    QVERIFY(units.setData(units.index(2, 1), "1000")); // u03: 10
    QCOMPARE(units.index(2, column).data().toString(), "10");
    QCOMPARE(shownNames(), QStringList({"u02.wsa", "u04.wsa", "u03.wsa", "u01.wsa"}));
    window->findChild<QAction *>("Undo")->trigger();
    QCOMPARE(units.index(2, column).data().toString(), "2.67");
    QCOMPARE(shownNames(), QStringList({"u03.wsa", "u02.wsa", "u04.wsa", "u01.wsa"}));

    // Read-only: typing into it changes nothing, and a bulk edit finds nothing to change.
    view->setCurrentIndex(window->shownRows().index(0, column));
    QVERIFY(!(units.flags(units.index(0, column)) & Qt::ItemIsEditable));
    window->findChild<QAction *>("Set")->trigger();
    QCOMPARE(failures,
             QStringList{"No cell that can be changed is selected: select cells of one column, "
                         "or of columns of one kind."});
    QCOMPARE(units.changedCells(), 0);
}

void TestBalanceChart::aComputedColumnIsCheckedKeptRemovedAndNeverWritten()
{
    showUnits({{300, 120}});
    writeFile(dir->filePath("u02.wsa"), unitWith(100, 50, 0)); // Attack 0
    QVERIFY(window->showFolder(dir->path()));

    // The dialog says a mistake, with its place, as it is typed; OK waits for a formula.
    {
        AddColumnDialog dialog(
            [this](const QString &name, const QString &formula) {
                return ComputedColumnRefusal(window->units(), name, formula);
            },
            window.get());
        auto *name = dialog.findChild<QLineEdit *>("ColumnName");
        auto *formula = dialog.findChild<QLineEdit *>("ColumnFormula");
        auto *ok = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        QTest::keyClicks(name, "Cost");
        QTest::keyClicks(formula, "Cost / Atack");
        QVERIFY(!ok->isEnabled());
        QCOMPARE(formula->accessibleDescription(), "\"Cost\" is a field's name already.");
        name->clear();
        QTest::keyClicks(name, "Cost per attack");
        QCOMPARE(formula->accessibleDescription(),
                 "Not a formula: no number field is called \"Atack\", at character 8 of the "
                 "formula.");
        QVERIFY(!ok->isEnabled());
        formula->clear();
        QTest::keyClicks(formula, "Cost / Attack");
        QVERIFY(ok->isEnabled());
        QVERIFY(formula->accessibleDescription().isEmpty());
        QVERIFY(window->addComputedColumn(dialog.name(), dialog.formula()));
    }
    QVERIFY(!window->addComputedColumn("Cost per attack", "Cost"));
    QCOMPARE(failures, QStringList{"The table has a column \"Cost per attack\" already."});

    // A division by zero: an empty cell that says why.
    UnitTableModel &units = window->units();
    const int column = units.columnCount() - 1;
    QCOMPARE(units.index(0, column).data().toString(), "12");
    QCOMPARE(units.index(1, column).data().toString(), "");
    QCOMPARE(units.index(1, column).data(Qt::ToolTipRole).toString(),
             "No value: it divides by zero.");

    // Never written: a Write takes the Cost alone, the file as long as it was.
    QVERIFY(units.setData(units.index(0, 1), "360"));
    QVERIFY(window->write());
    QByteArray expected = unitWith(360, 120);
    QCOMPARE(readFile(dir->filePath("u01.wsa")), expected);

    // Kept for the next run, and removed from the View menu.
    window.reset();
    window = std::make_unique<TableWindow>();
    QVERIFY(window->showFolder(dir->path()));
    QCOMPARE(window->units().headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(),
             "Cost per attack");
    QCOMPARE(window->units().headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString(),
             "Cost per attack = Cost / Attack");
    auto *remove = window->findChild<QMenu *>("RemoveColumn");
    QVERIFY(remove->isEnabled());
    QCOMPARE(remove->actions().size(), 1);
    QCOMPARE(remove->actions().first()->text(), "Cost per attack");
    remove->actions().first()->trigger();
    QCOMPARE(window->units().columnCount(), column);
    window.reset();
    window = std::make_unique<TableWindow>();
    QCOMPARE(window->units().columnCount(), column);
}

void TestBalanceChart::aComputedColumnIsComparedWithTheReference()
{
    showUnits({{300, 120}, {400, 100}});
    QTemporaryDir shipped;
    writeFile(shipped.filePath("u01.wsa"), unitWith(240, 120)); // 2 a health point as shipped
    writeFile(shipped.filePath("u02.wsa"), unitWith(400, 100));
    QVERIFY(window->compareWith(shipped.path()));
    QVERIFY(window->addComputedColumn("CpH", "Cost / \"Health points\""));
    UnitTableModel &units = window->units();
    const int column = units.columnCount() - 1;
    QCOMPARE(units.index(0, column).data().toString(), "2.5");
    QCOMPARE(units.index(0, column).data(Qt::ToolTipRole).toString(), "reference 2; +0.5");
    QCOMPARE(units.index(0, column).data(Qt::AccessibleDescriptionRole).toString(),
             "reference 2; +0.5");
    QVERIFY(!units.index(1, column).data(Qt::ToolTipRole).isValid());

    // Tinted as a field that differs: amber, the other row not.
    QTableView *view = window->view();
    view->clearSelection();
    view->setCurrentIndex(window->shownRows().index(1, 0));
    view->scrollTo(window->shownRows().index(0, column));
    const QRect differing = view->visualRect(window->shownRows().index(0, column));
    const QRect same = view->visualRect(window->shownRows().index(1, column));
    const QImage shown = view->viewport()->grab().toImage();
    const QColor tinted = shown.pixelColor(differing.left() + 3, differing.center().y());
    const QColor plain = shown.pixelColor(same.left() + 3, same.center().y());
    QVERIFY2(tinted.red() > tinted.blue() + 40, qPrintable(tinted.name()));
    QVERIFY2(std::abs(plain.red() - plain.blue()) < 20, qPrintable(plain.name()));
}

namespace {

QList<std::pair<int, int>> armyWithOneAboveTheLine()
{
    // As the fit's first row: the fifth unit, Cost 5, has 80 health points where the line
    // through the others has some 53.
    return {
        {1, 10}, {2, 20}, {3, 30}, {4, 40}, {5, 80}, {6, 60}, {7, 70}, {8, 80}, {9, 90}, {30, 300}};
}

// Waits for the chart to be drawn again after the change just made.
void waitForChart(QSignalSpy &drawn)
{
    if (drawn.isEmpty())
        QVERIFY(drawn.wait());
    drawn.clear();
}

} // namespace

void TestBalanceChart::theChartDrawsTheLineAndListsTheOutliers()
{
    showUnits(armyWithOneAboveTheLine());
    ChartDock &chart = showChart();
    QCOMPARE(chart.xColumn(), 1); // Cost
    QCOMPARE(chart.yColumn(), 3); // Health points
    QCOMPARE(chart.points().size(), std::size_t(10));
    QVERIFY(chart.fit().line);
    QVERIFY(std::abs(chart.fit().line->slope - 9.87952) < 1e-4);
    auto *listed = chart.findChild<QListWidget *>("Outliers");
    QCOMPARE(listed->count(), 1);
    QCOMPARE(listed->item(0)->text(),
             "u05.wsa: Cost 5, Health points 80; 26.7 above the line, 2.67 σ");
    // What a screen reader hears of the chart: the line and the outliers by name.
    QAccessibleInterface *heard = QAccessible::queryAccessibleInterface(chart.chartWidget());
    QCOMPARE(heard->text(QAccessible::Name), "Chart");
    const QString description = heard->text(QAccessible::Description);
    QVERIFY2(description.startsWith("Health points against Cost: 10 units; the line: Health "
                                    "points = 3.9 + 9.88 × Cost; 1 unit more than two "
                                    "deviations from it."),
             qPrintable(description));
    QVERIFY2(description.endsWith(" Outliers: u05.wsa."), qPrintable(description));

    // Drawn apart, by its pixels: the outlier red, the others blue.
    const QImage drawn = chart.chartWidget()->grab().toImage();
    const QPointF outlier = *chart.positionOf(rowOf("u05.wsa"));
    const QPointF other = *chart.positionOf(rowOf("u01.wsa"));
    const QColor red = drawn.pixelColor(outlier.toPoint());
    const QColor blue = drawn.pixelColor(other.toPoint());
    QVERIFY2(red.red() > 180 && red.blue() < 80, qPrintable(red.name()));
    QVERIFY2(blue.blue() > 150 && blue.red() < 80, qPrintable(blue.name()));
    QCOMPARE(chart.pointText(chart.points()[4]), "u05.wsa: Cost 5, Health points 80");
    // The pointer held over a point: its tooltip.
    QWidget *plot = qobject_cast<QAbstractScrollArea *>(chart.chartWidget())->viewport();
    QHelpEvent hover(QEvent::ToolTip, outlier.toPoint(), plot->mapToGlobal(outlier.toPoint()));
    QCoreApplication::sendEvent(plot, &hover);
    QCOMPARE(QToolTip::text(), "u05.wsa: Cost 5, Health points 80");
    QToolTip::hideText();

    // Return on the listed unit selects its row.
    listed->setFocus();
    listed->setCurrentRow(0);
    QTest::keyClick(listed, Qt::Key_Return);
    QCOMPARE(window->view()->currentIndex().siblingAtColumn(0).data().toString(), "u05.wsa");

    // Every change at once, its undo too, and the filter's rows alone.
    QSignalSpy redrawn(&chart, &ChartDock::refreshed);
    UnitTableModel &units = window->units();
    QVERIFY(units.setData(units.index(rowOf("u05.wsa"), 3), "50"));
    waitForChart(redrawn);
    QCOMPARE(listed->count(), 0);
    window->findChild<QAction *>("Undo")->trigger();
    waitForChart(redrawn);
    QCOMPARE(listed->count(), 1);
    auto *condition = window->findChild<QLineEdit *>("FormulaFilter");
    QTest::keyClicks(condition, "Cost < 30");
    waitForChart(redrawn);
    QCOMPARE(chart.points().size(), std::size_t(9));
    // By hand: the mean of y 480 / 9, the slope 10, the intercept 3.33; u05 26.67 above it,
    // the deviation 10.69.
    QCOMPARE(chart.findChild<QLabel *>("ChartNote")->text(),
             "9 units; the line: Health points = 3.33 + 10 × Cost; 1 unit more than two "
             "deviations from it.");
    QTest::keyClicks(condition, " and Cost != 5");
    waitForChart(redrawn);
    QCOMPARE(chart.findChild<QLabel *>("ChartNote")->text(),
             "8 units; the line: Health points = 0 + 10 × Cost; no unit more than two deviations "
             "from it.");
    // Two units draw no line, and the chart says why.
    condition->clear();
    QTest::keyClicks(condition, "Cost < 3");
    waitForChart(redrawn);
    QCOMPARE(chart.findChild<QLabel *>("ChartNote")->text(),
             "2 units. No line: it takes three units or more.");
}

void TestBalanceChart::theChartShowsTheReferenceAndSelectsByClick()
{
    showUnits({{300, 120}, {400, 130}, {800, 300}, {100, 50}});
    QTemporaryDir shipped;
    writeFile(shipped.filePath("u01.wsa"), unitWith(250, 100));
    writeFile(shipped.filePath("u02.wsa"), unitWith(400, 130));
    writeFile(shipped.filePath("u03.wsa"), unitWith(800, 300)); // u04 has none
    QVERIFY(window->compareWith(shipped.path()));
    ChartDock &chart = showChart();
    QVERIFY(chart.positionOf(rowOf("u01.wsa"), true));
    QVERIFY(!chart.positionOf(rowOf("u04.wsa"), true));
    QCOMPARE(chart.points()[3].reference.has_value(), false);

    // Hollow: the reference's ring grey, its middle the plot's background, and a line from it
    // to the unit's own point.
    QImage drawn = chart.chartWidget()->grab().toImage();
    const QPointF theirs = *chart.positionOf(rowOf("u01.wsa"), true);
    const QPointF own = *chart.positionOf(rowOf("u01.wsa"));
    const QColor ring = drawn.pixelColor((theirs + QPointF(4.5, 0)).toPoint());
    const QColor middle = drawn.pixelColor((theirs + QPointF(0, 2)).toPoint());
    const QColor between = drawn.pixelColor(((theirs + own) / 2).toPoint());
    QVERIFY2(ring.lightness() < 200 && std::abs(ring.red() - ring.blue()) < 30,
             qPrintable(ring.name()));
    QVERIFY2(middle.lightness() > 200, qPrintable(middle.name()));
    QVERIFY2(between.lightness() < 200, qPrintable(between.name()));
    // No reference, nothing drawn where a reference point would be: the plot around u04's own
    // point is its own blue and the background alone.
    const QPointF lone = *chart.positionOf(rowOf("u04.wsa"));
    QVERIFY(drawn.pixelColor((lone + QPointF(4.5, 0)).toPoint()).lightness() > 150);

    // Sorted by Cost, descending: a click on u01's point selects u01's row, third now.
    QHeaderView *header = window->view()->horizontalHeader();
    const QPoint costCaption(header->sectionViewportPosition(1) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, costCaption);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, costCaption);
    QCOMPARE(shownNames(), QStringList({"u03.wsa", "u02.wsa", "u01.wsa", "u04.wsa"}));
    window->view()->clearSelection(); // a click on a caption selects its column too
    QSignalSpy redrawn(&chart, &ChartDock::refreshed);
    waitForChart(redrawn);
    const QPointF clicked = *chart.positionOf(rowOf("u01.wsa"));
    // The darkest of the pixels above it where a selected point's ring goes, clear of the line.
    const auto ringDarkness = [&] {
        const QImage picture = chart.chartWidget()->grab().toImage();
        int darkest = 255;
        for (int dy = 5; dy <= 8; ++dy)
            darkest = std::min(darkest,
                               picture.pixelColor(clicked.toPoint() - QPoint(0, dy)).lightness());
        return darkest;
    };
    QVERIFY2(ringDarkness() > 200, qPrintable(QString::number(ringDarkness())));
    QWidget *plot = qobject_cast<QAbstractScrollArea *>(chart.chartWidget())->viewport();
    QTest::mouseClick(plot, Qt::LeftButton, {}, clicked.toPoint());
    const QModelIndexList rows = window->view()->selectionModel()->selectedRows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().data().toString(), "u01.wsa");
    // Drawn selected: a dark ring round it, where the plot was light.
    QVERIFY2(ringDarkness() < 80, qPrintable(QString::number(ringDarkness())));
    // The folder shown again empties the selection without a word: the ring goes.
    QVERIFY(window->showFolder(dir->path()));
    waitForChart(redrawn);
    QVERIFY(!window->view()->selectionModel()->isRowSelected(
        window->shownRows().mapFromSource(window->units().index(rowOf("u01.wsa"), 0)).row()));
    QVERIFY2(ringDarkness() > 200, qPrintable(QString::number(ringDarkness())));
}

void TestBalanceChart::theChartIsSavedAndReadsInTheDarkPalette()
{
    showUnits({{300, 120}, {400, 130}, {800, 300}});
    ChartDock &chart = showChart();
    // The columns chosen are the next window's at first.
    auto *y = chart.findChild<QComboBox *>("YColumn");
    y->setFocus();
    QTest::keyClick(y, Qt::Key_Up); // Attack, the number before Health points
    QCOMPARE(y->currentText(), "Attack");
    QCOMPARE(TableWindow().chart().yColumn(), 2);
    QVERIFY(window->saveChart(dir->filePath("chart.png")));
    const QImage saved(dir->filePath("chart.png"));
    QCOMPARE(saved.size(), chart.chartWidget()->size() * chart.chartWidget()->devicePixelRatio());
    QVERIFY(window->saveChart(dir->filePath("chart.svg")));
    const QByteArray svg = readFile(dir->filePath("chart.svg"));
    QVERIFY(svg.contains("<svg"));
    QVERIFY(svg.contains("Attack against Cost"));
    QVERIFY(!window->saveChart(dir->filePath("missing/chart.png")));
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures.first().contains(dir->filePath("missing/chart.png")),
             qPrintable(failures.first()));

    // The dark palette: a dark chart, the points light.
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    window->setPalette(dark);
    QSignalSpy redrawn(&chart, &ChartDock::refreshed);
    chart.refresh();
    const QImage drawn = chart.chartWidget()->grab().toImage();
    QVERIFY2(drawn.pixelColor(3, 3).lightness() < 100, qPrintable(drawn.pixelColor(3, 3).name()));
    const QColor point = drawn.pixelColor(chart.positionOf(0)->toPoint());
    QVERIFY2(point.lightness() > 120 && point.blue() > point.red(), qPrintable(point.name()));
}

QTEST_MAIN(TestBalanceChart)
#include "tst_balancechart.moc"
