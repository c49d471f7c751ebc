// Zarn Unit Table's probe: shows a folder in the table's window and, at the view's first paint,
// prints its peak resident memory in KiB and quits; or, with --write, sets every unit's Cost in
// the table's model and writes them all, as Write does.
//   bench_probe_table FOLDER
//   bench_probe_table --write FOLDER COST

#include "table/TableWindow.h"
#include "table/UnitTableModel.h"

#include <QApplication>
#include <QFile>
#include <QTableView>

#include <cstdio>

namespace {

long peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

class FirstPaint : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !reported) {
            reported = true;
            std::printf("%ld\n", peakResidentKiB());
            std::fflush(stdout);
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool reported = false;
};

} // namespace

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
