/*
 * Hands its steps to a callback in either direction; QUndoStack::push() calls redo() itself, so
 * pushing applies them.
 */
#include "table/RecordsCommand.h"

RecordsCommand::RecordsCommand(const QString &text, std::vector<RecordStep> steps, PutRecords put)
    : QUndoCommand(text)
    , steps(std::move(steps))
    , put(std::move(put))
{
}

void RecordsCommand::undo()
{
    put(steps, false);
}

void RecordsCommand::redo()
{
    put(steps, true);
}
