#pragma once

// One step of the table's history: the records of some rows before and after it. Made forward
// or taken back by whoever keeps the rows, on the records as they are then, so that what a
// Write or another program changed since stays.

#include "record/UnitRecord.h"

#include <QString>
#include <QUndoCommand>

#include <functional>
#include <vector>

// One row's record before and after a step, the row named by its file's path.
struct RecordStep
{
    QString path;
    UnitRecordBytes before;
    UnitRecordBytes after;
};

class RecordsCommand : public QUndoCommand
{
public:
    // Puts the steps' records in place: forward, or taken back.
    using PutRecords = std::function<void(const std::vector<RecordStep> &steps, bool forward)>;

    RecordsCommand(const QString &text, std::vector<RecordStep> steps, PutRecords put);

    void undo() override;
    void redo() override;

private:
    std::vector<RecordStep> steps;
    PutRecords put;
};
