#pragma once

#include "cli/Commands.h"

#include <QStringList>

// zarn-unit's command line: one table of the commands (name, synopsis, options, handler, help),
// the help and usage made from it, and the dispatch.

// Runs the command line, the program's name first, and gives what to print and the status.
CommandResult RunZarnUnit(const QStringList &arguments);

// The whole program: the application object, RunZarnUnit and the printing. main() is this.
int ZarnUnitMain(int argc, char *argv[]);
