#pragma once

// The table's cells as text for other programs: as zarn-unit export --separator tab writes
// them, so that a spreadsheet, or the table itself, takes them back.

#include <QByteArray>
#include <QList>

class UnitTableModel;

// The rows and columns in the order given: the file's path in the file column, each field as
// export writes it, and, with captions, the columns' names as the first line. An unreadable
// row's cells are empty.
QByteArray TabText(const UnitTableModel &model,
                   const QList<int> &rows,
                   const QList<int> &columns,
                   bool captions);
