#pragma once

// The window's real dialogs and message boxes, behind its EditorPrompts, in the editor's words
// (the boxes themselves are both programs', in widgets/): each asks or tells one thing and gives
// the answer. Tests put their own prompts in their place.

#include "ui/EditorPrompts.h"
#include "widgets/Questions.h"

#include <QString>

class QFileDialog;
class QWidget;

// Runs the open dialog; the chosen file, or empty when cancelled. The dialog offers the same
// file again next time.
QString RunOpenDialog(QFileDialog *dialog);
// Changes not yet written: "Write" (to unitFile), "Discard" or "Cancel".
ChangesAnswer AskAboutChangesBox(QWidget *parent, const QString &unitFile);
// The file changed on disk since it was opened: true to write over it.
bool AskAboutDiskChangeBox(QWidget *parent, const QString &fileName);
