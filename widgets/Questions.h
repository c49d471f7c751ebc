#pragma once

// The message boxes both programs show, in the words each program gives them: a failure, the
// question about changes not yet written, and the question before writing over another
// program's change. Titled with the program's display name.

#include <QString>

#include <functional>

class QWidget;

// The user's answer to the question about changes not yet written.
enum class ChangesAnswer { Write, Discard, Cancel };

// What a window does before it gives up changes not written (a close, another file or folder):
// nothing to ask when there are none; else the answer to ask() decides: Write writes, and goes
// on only when write() did; Discard goes on; Cancel stays. True to go on.
bool MaybeWriteChanges(bool unwritten,
                       const std::function<ChangesAnswer()> &ask,
                       const std::function<bool()> &write);

// A failure, in a critical message box and, on one line, on standard error.
void ShowFailureBox(QWidget *parent, const QString &message);
// A value typed that its field cannot take.
void ShowWarningBox(QWidget *parent, const QString &message);
// What the user should know and is no failure (the copies saves cut off left), in an
// information box and, on one line, on standard error.
void ShowNoticeBox(QWidget *parent, const QString &message);
// "Write" (the default), "Discard" or "Cancel" (Escape).
ChangesAnswer AskWriteDiscardCancel(QWidget *parent, const QString &question);
// True for "Write" (over another program's change). "Cancel" is the default, and Escape.
bool AskWriteOverOrCancel(QWidget *parent, const QString &question);
