#pragma once

#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <QString>
#include <QStringList>

#include <memory>

// The editor's two windows for one run: the main window first, then the hidden picker, both
// living until the run ends.
struct EditorWindows
{
    TForm1 Form1;
    TForm2 Form2;
};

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

// Starts the editor in a running QApplication: sets the application's icon and desktop name,
// makes the main window and then the hidden picker, connects them and shows the main window.
// A unit file, when given, is opened once the event loop runs, exactly as "Unit" > "Open" would
// open it. main(), the benchmarks and the tools all start the editor through this one function.
std::unique_ptr<EditorWindows> StartEditor(const QString &unitFile = QString());
