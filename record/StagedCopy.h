#pragma once

// The name of a save's staged copy: a hidden file beside the unit file, "." + its name +
// ".zarn-save-" + six letters or digits, which no unit file's name ends in. Made here and read
// back here, so that what a save names and what zarn-unit looks for cannot drift apart.

#include <QString>

// The number of random letters and digits that end a staged copy's name.
inline constexpr int StagedCopySuffixLength = 6;

// The path of a staged copy of unitFile, in the folder as unitFile names it, ending in suffix
// (StagedCopySuffixLength letters or digits).
QString StagedCopyPath(const QString &unitFile, const QString &suffix);

// The glob that lists a folder's staged copies (QDir's name filters, hidden files shown).
QString StagedCopyPattern();

// The name of the unit file a staged copy of that name belongs to; empty when name is not a
// staged copy's.
QString UnitFileNameOfStagedCopy(const QString &name);
