#pragma once

#include "widgets/Questions.h"

#include <QString>

#include <functional>

// Everything the main window asks or tells the user through a dialog, as one value: the window
// fills it with its own dialogs and message boxes, and a test puts its own in their place, so
// that no native or modal dialog has to be driven.
struct EditorPrompts
{
    std::function<QString()> chooseUnitFile;          // the file to open; empty: cancelled
    std::function<void(const QString &)> showFailure; // a failed load or save, and the like
    std::function<void(const QString &)> showWarning; // a value typed that its field cannot take
    std::function<void(const QString &)> showNotice;  // copies saves cut off left, and the like
    // Changes not yet written to the open file, before a close or an Open. With no file open
    // nothing is unwritten, so there is always a file to write them to.
    std::function<ChangesAnswer()> askAboutChanges;
    // The file changed on disk since it was opened or written: true to write over it.
    std::function<bool(const QString &fileName)> askAboutDiskChange;
};
