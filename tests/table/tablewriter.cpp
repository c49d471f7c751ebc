// The table's Write, alone in a process that a test can kill: opens the folder in the table's
// model, sets every unit's Cost, and writes.
//   tablewriter FOLDER COST

#include "table/UnitTableModel.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    UnitTableModel units;
    units.openFolder(QFile::decodeName(argv[1]));
    for (int row = 0; row < units.rowCount(); ++row)
        units.setData(units.index(row, 1), QString::fromLatin1(argv[2]));
    try {
        units.write();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
