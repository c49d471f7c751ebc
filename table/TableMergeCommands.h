#pragma once

// "Merge Mods…", "Take From" and "Save Resolution…": mods merged on the game as shipped shown in
// the table as changes not written, one step of the history; each conflict a field of a unit,
// tinted, until a choice or a typed value settles it; and the choices written as the resolution
// file that zarn-unit merge --resolve takes.

#include "table/TableSelection.h"

#include <QString>
#include <QStringList>

class TableMergeCommands
{
public:
    explicit TableMergeCommands(TableSelection selection);

    // Merges the mods (folders or patches, in this order) on the base folder, whose units the
    // table's must hold. False, with the reason said, when nothing was merged.
    bool merge(const QString &base, const QStringList &mods);
    // The selected cells with a conflict take the base's value (side 0) or a mod's (1 on), one
    // step of the history. False, with the reason said, when no selected cell has one.
    bool takeFrom(int side);
    // Writes every conflict of the merge with its choice: the one taken, the value typed, or
    // "?" for one still open.
    bool saveResolution(const QString &path);

private:
    TableSelection selection;
};
