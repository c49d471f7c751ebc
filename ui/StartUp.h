#pragma once

#include "ui/Unit1.h"
#include "ui/Unit2.h"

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
// main(), the benchmarks and the tools all start the editor through this one function.
std::unique_ptr<EditorWindows> StartEditor();
