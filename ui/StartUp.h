#pragma once

#include "shell/ProgramArguments.h"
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

// Starts the editor in a running QApplication: sets the application's icon and desktop name,
// makes the main window and then the hidden picker, connects them and shows the main window.
// A unit file, when given, is opened once the event loop runs, exactly as "Unit" > "Open" would
// open it. main(), the benchmarks and the tools all start the editor through this one function.
std::unique_ptr<EditorWindows> StartEditor(const QString &unitFile = QString());

// The whole program: the command line, the application object, StartEditor and the event loop.
// main() is this one call.
int EditorMain(int argc, char *argv[]);
