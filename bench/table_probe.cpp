// Zarn Unit Table's probe: shows a folder in the table's window and, at the view's first paint,
// prints its peak resident memory in KiB and quits; or, with --write, sets every unit's Cost in
// the table's model and writes them all, as Write does (tst_tablekills kills it doing so); or,
// with --adjust, times a balance pass's bulk edit over every unit: the plan of Cost × 110 %,
// its one undo step made, undone and made again; or, with --column, shows a computed column
// beside the file names at that first paint; or, with --chart, shows the chart too and quits at
// the chart's first paint with its points; or, with --chart-update, times the table's own update
// after the bulk edit of every unit against the chart's.
//   bench_probe_table FOLDER
//   bench_probe_table --write FOLDER COST
//   bench_probe_table --adjust FOLDER
//   bench_probe_table --column FOLDER
//   bench_probe_table --chart FOLDER
//   bench_probe_table --chart-update FOLDER

#include "probe.h"
#include "table/ChartDock.h"
#include "table/TableWindow.h"
#include "table/UnitTableModel.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>

#include <cstdio>

namespace {

QList<UnitTableModel::CellChange> everyCost(const UnitTableModel &units)
{
    QList<UnitTableModel::CellChange> changes;
    for (int row = 0; row < units.rowCount(); ++row)
        changes.append({row, 1, FieldChange::Multiply, QStringLiteral("110%")});
    return changes;
}

QWidget *chartViewport(TableWindow &window)
{
    return qobject_cast<QAbstractScrollArea *>(window.chart().chartWidget())->viewport();
}

// The table's own update after the bulk edit (the step made and the view painted), against the
// chart's (its points gathered, the line fitted, and the chart painted).
int timeChartUpdate(TableWindow &window, QApplication &app)
{
    window.findChild<QAction *>(QStringLiteral("ShowChart"))->trigger();
    window.show();
    app.processEvents();
    UnitTableModel &units = window.units();
    // Points spread over the chart, as an army's are, rather than ten thousand on one spot.
    QList<UnitTableModel::CellChange> spread;
    for (int row = 0; row < units.rowCount(); ++row)
        spread.append({row, 1, FieldChange::Set, QString::number(100 + row % 997)});
    units.apply(units.plan(spread), QStringLiteral("Spread"));
    window.chart().refresh();
    app.processEvents();
    const UnitTableModel::Plan plan = units.plan(everyCost(units));
    QElapsedTimer clock;
    clock.start();
    units.apply(plan, QStringLiteral("Adjust"));
    window.view()->viewport()->repaint();
    const qint64 table = clock.nsecsElapsed();
    window.chart().refresh();
    chartViewport(window)->repaint();
    const qint64 chart = clock.nsecsElapsed() - table;
    std::printf("%zu points: table %.1f ms, chart %.1f ms: %.2f times\n",
                window.chart().points().size(),
                table / 1e6,
                chart / 1e6,
                double(chart) / double(table));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // Each run starts from no kept layout and no kept columns.
    QStandardPaths::setTestModeEnabled(true);
    QSettings(QStringLiteral("Zarn"), QStringLiteral("ZarnUnitTable")).clear();
    if (arguments.size() == 4 && arguments[1] == QLatin1String("--write")) {
        UnitTableModel units;
        units.openFolder(arguments[2]);
        for (int row = 0; row < units.rowCount(); ++row)
            units.setData(units.index(row, 1), arguments[3]);
        try {
            units.write();
        } catch (const std::exception &error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
        return 0;
    }
    if (arguments.size() == 3 && arguments[1] == QLatin1String("--adjust")) {
        UnitTableModel units;
        units.openFolder(arguments[2]);
        const QList<UnitTableModel::CellChange> changes = everyCost(units);
        QElapsedTimer clock;
        clock.start();
        const UnitTableModel::Plan plan = units.plan(changes);
        const qint64 planned = clock.nsecsElapsed();
        units.apply(plan, QStringLiteral("Adjust"));
        const qint64 made = clock.nsecsElapsed();
        units.history().undo();
        const qint64 undone = clock.nsecsElapsed();
        units.history().redo();
        const qint64 redone = clock.nsecsElapsed();
        std::printf("%lld cells: plan %.1f ms, made %.1f ms, undone %.1f ms, made again %.1f ms\n",
                    static_cast<long long>(plan.cells.size()),
                    planned / 1e6,
                    (made - planned) / 1e6,
                    (undone - made) / 1e6,
                    (redone - undone) / 1e6);
        return plan.cells.size() == units.rowCount() ? 0 : 1;
    }
    const QString option = arguments.size() == 3 ? arguments[1] : QString();
    if (arguments.size() != 2 && option != QLatin1String("--column")
        && option != QLatin1String("--chart") && option != QLatin1String("--chart-update"))
        return 2;
    TableWindow window;
    window.resize(1000, 600);
    if (option == QLatin1String("--chart-update")) {
        window.showFolder(arguments[2]);
        return timeChartUpdate(window, app);
    }
    FirstPaint probe;
    if (option == QLatin1String("--column")) {
        window.addComputedColumn(QStringLiteral("CpH"), QStringLiteral("Cost / \"Health points\""));
        QHeaderView *header = window.view()->horizontalHeader();
        header->moveSection(header->count() - 1, 1); // in the first paint, beside the names
    }
    if (option == QLatin1String("--chart")) {
        window.findChild<QAction *>(QStringLiteral("ShowChart"))->trigger();
        // The chart's first paint once its points are in.
        QObject::connect(&window.chart(), &ChartDock::refreshed, &window, [&] {
            chartViewport(window)->installEventFilter(&probe);
            chartViewport(window)->update();
        });
    } else {
        window.view()->viewport()->installEventFilter(&probe);
    }
    window.showFolder(arguments.last());
    window.show();
    return app.exec();
}
