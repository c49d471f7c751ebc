#pragma once

// The window's real dialogs and message boxes, behind its EditorPrompts: each asks or tells one
// thing and gives the answer. Tests put their own prompts in their place.

#include "ui/EditorPrompts.h"

#include <QString>

class QFileDialog;
class QWidget;

// Runs the open dialog; the chosen file, or empty when cancelled. The dialog offers the same
// file again next time.
QString RunOpenDialog(QFileDialog *dialog);
// A failed load or save and the like, in a critical message box and on standard error.
void ShowFailureBox(QWidget *parent, const QString &message);
// A value typed that its field cannot take.
void ShowWarningBox(QWidget *parent, const QString &message);
// Changes not yet written: "Write" (to unitFile), "Discard" or "Cancel".
ChangesAnswer AskAboutChangesBox(QWidget *parent, const QString &unitFile);

// The question about changes not yet written, in any window's words: "Write" (the default),
// "Discard" or "Cancel" (Escape).
ChangesAnswer AskWriteDiscardCancel(QWidget *parent, const QString &question);
// Another program's change on disk, in any window's words: true for "Write" (over it). "Cancel"
// is the default, and Escape.
bool AskWriteOverOrCancel(QWidget *parent, const QString &question);
// The file changed on disk since it was opened: true to write over it.
bool AskAboutDiskChangeBox(QWidget *parent, const QString &fileName);
