// Zarn Unit Table's probe: shows a folder in the table's window and, at the view's first paint,
// prints its peak resident memory in KiB and quits; or, with --write, sets every unit's Cost in
// the table's model and writes them all, as Write does (tst_tablekills kills it doing so); or,
// with --adjust, times a balance pass's bulk edit over every unit: the plan of Cost × 110 %,
// its one undo step made, undone and made again.
//   bench_probe_table FOLDER
//   bench_probe_table --write FOLDER COST
//   bench_probe_table --adjust FOLDER

#include "probe.h"
#include "table/TableWindow.h"
#include "table/UnitTableModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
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
        QList<UnitTableModel::CellChange> changes;
        for (int row = 0; row < units.rowCount(); ++row)
            changes.append({row, 1, FieldChange::Multiply, QStringLiteral("110%")});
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
    if (arguments.size() != 2)
        return 2;
    TableWindow window;
    FirstPaint probe;
    window.view()->viewport()->installEventFilter(&probe);
    window.showFolder(arguments[1]);
    window.show();
    return app.exec();
}
