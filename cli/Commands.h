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

CommandResult ShowCommand(const QStringList &files, bool json);
// Writes the CSV to out, or, with outFile, to that file.
CommandResult ExportCommand(const QStringList &files, const QString &outFile);
CommandResult ImportCommand(const QString &csvFile, bool dryRun);
// The arguments are the files and the FIELD=VALUE assignments, in any order.
CommandResult SetCommand(const QStringList &arguments);
CommandResult DiffCommand(const QString &first, const QString &second);
