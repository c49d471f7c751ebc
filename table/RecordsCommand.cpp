#include "table/RecordsCommand.h"

RecordsCommand::RecordsCommand(UnitTableModel &model,
                               const QString &text,
                               std::vector<UnitTableModel::Step> steps)
    : QUndoCommand(text)
    , model(model)
    , steps(std::move(steps))
{
}

void RecordsCommand::undo()
{
    model.putRecords(steps, false);
}

void RecordsCommand::redo()
{
    model.putRecords(steps, true);
}
