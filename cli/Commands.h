#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// zarn-unit's commands as functions: each returns what it would print and its exit status,
// and prints nothing, so that they are tested in-process.

enum ExitStatus { Done = 0, Failed = 1, Usage = 2 };

struct CommandResult
{
    int status = Done;
    QByteArray out;       // for standard output
    QStringList messages; // for standard error, each a sentence
    QByteArray err;       // for standard error as it stands, after the messages
};

struct ShowOptions
{
    bool json = false;
    bool bytes = false;  // the record as a hex dump, the fields named beside its rows
    bool all = false;    // the whole tail, not its first 64 bytes
    bool noName = false; // the fields alone, without the line naming the file
};

// Prints every file it can read; each one it cannot is reported, and the status is then 1.
CommandResult ShowCommand(const QStringList &files, const ShowOptions &options);
// Writes the CSV to out, or, with outFile, to that file; none at all when any file cannot be
// read, each of which is reported.
// Each of computed, NAME=FORMULA, adds a column after the fields, headed "NAME = FORMULA".
CommandResult ExportCommand(const QStringList &files,
                            const QString &outFile,
                            char separator = ',',
                            const QStringList &computed = {});
CommandResult ImportCommand(const QString &csvFile, bool dryRun, char separator = ',');
// The arguments are the files and the FIELD=VALUE assignments, in any order.
CommandResult SetCommand(const QStringList &arguments);
CommandResult DiffCommand(const QString &first, const QString &second);
// The patch from the first file or folder to the second, on out, or, with outFile, in that file.
CommandResult DiffPatchCommand(const QString &from, const QString &to, const QString &outFile);
CommandResult
ApplyCommand(const QString &patchFile, const QString &folder, bool dryRun, bool reverse);

struct MergeArguments
{
    QString base;
    QStringList mods; // folders or patch files, as given
    QString into;
    QStringList prefer;
    QString resolve;
    bool dryRun = false;
    QString outFile;
};
// Merges the mods on the base into a folder, all or nothing, and prints the patch from the base
// to the result; with conflicts left, lists each, writes nothing, prints the resolution to settle
// them and fails.
CommandResult MergeCommand(const MergeArguments &arguments);

// The separator an option's value names: ",", ";", or a tab ("\t" or "tab" spell it too).
// Throws UsageError for anything else.
char SeparatorNamed(const QString &value);

// The bytes of the tail that show and show --json give without --all.
inline constexpr qsizetype ShownTailBytes = 64;
