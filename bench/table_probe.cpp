// Zarn Unit Table's probe: shows a folder in the table's window and, at the view's first paint,
// prints its peak resident memory in KiB and quits; or, with --write, sets every unit's Cost in
// the table's model and writes them all, as Write does (tst_tablekills kills it doing so).
//   bench_probe_table FOLDER
//   bench_probe_table --write FOLDER COST

#include "probe.h"
#include "table/TableWindow.h"
#include "table/UnitTableModel.h"

#include <QApplication>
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
    if (arguments.size() != 2)
        return 2;
    TableWindow window;
    FirstPaint probe;
    window.view()->viewport()->installEventFilter(&probe);
    window.showFolder(arguments[1]);
    window.show();
    return app.exec();
}
