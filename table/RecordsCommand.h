#pragma once

// One step of the table's history: the records of some rows before and after it, made forward
// or taken back by the model on the records as they are then, so that what a Write or another
// program changed since stays.

#include "table/UnitTableModel.h"

#include <QUndoCommand>

#include <vector>

class RecordsCommand : public QUndoCommand
{
public:
    RecordsCommand(UnitTableModel &model,
                   const QString &text,
                   std::vector<UnitTableModel::Step> steps);

    void undo() override;
    void redo() override;

private:
    UnitTableModel &model;
    std::vector<UnitTableModel::Step> steps;
};
