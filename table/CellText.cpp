#include "table/CellText.h"

#include "batch/Csv.h"
#include "table/UnitTableModel.h"

QByteArray TabText(const UnitTableModel &model,
                   const QList<int> &rows,
                   const QList<int> &columns,
                   bool captions)
{
    QByteArray text;
    if (captions) {
        QStringList names;
        for (const int column : columns) {
            if (column == UnitTableModel::FileColumn)
                names << QStringLiteral("file");
            else if (model.isComputed(column)) // headed as export --column heads it
                names << model.headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString();
            else
                names << UnitTableModel::fieldOf(column).caption;
        }
        text += CsvLine(names, '\t');
    }
    for (const int row : rows) {
        const std::optional<UnitRecordBytes> record = model.record(row);
        QStringList cells;
        for (const int column : columns) {
            if (column == UnitTableModel::FileColumn)
                cells << model.path(row);
            else if (model.isComputed(column))
                cells << model.index(row, column).data().toString();
            else
                cells << (record ? ExportText(UnitTableModel::fieldOf(column), *record)
                                 : QString());
        }
        text += CsvLine(cells, '\t');
    }
    return text;
}
