#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the command line asks of the editor. Deciding it needs no application object and no
// display, so that --help and --version work anywhere.
struct EditorArguments
{
    enum class Action { Run, PrintHelp, PrintVersion, Usage };
    Action action = Action::Run;
    QString unitFile; // for Run: the file to open, or empty
    QString text;     // for the others: what to print
};

// Reads the arguments, the program's name first. Qt's own options (-platform, -style and the
// like) are left to the application object. A file:// URL is taken as its local path.
EditorArguments ParseEditorArguments(const QStringList &arguments);

// What the command line asks of Zarn Unit Table: the same actions, and what to show, a folder
// or unit files.
struct TableArguments
{
    EditorArguments::Action action = EditorArguments::Action::Run;
    QString folder;    // for Run: the folder whose units to show, or empty
    QStringList files; // for Run without a folder: the unit files to show, or none
    QString text;      // for the others: what to print
};

// Reads Zarn Unit Table's arguments as ParseEditorArguments reads the editor's: one folder, or
// any number of unit files, or nothing.
TableArguments ParseTableArguments(const QStringList &arguments);

// The program's arguments as text, the program's name first.
QStringList ArgumentsOf(int argc, char *argv[]);

// Prints what an action other than Run asks for (the help or the version on standard output,
// a usage error on standard error) and gives the exit status; nothing for Run.
std::optional<int> AnswerWithoutWindow(EditorArguments::Action action, const QString &text);
