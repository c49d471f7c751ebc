#pragma once

#include <QString>

// Text from outside (a typed value, a cell of a sheet, a file name) as a message quotes it: in
// double quotes, with control and direction characters escaped (\r, \n, \t, \xNN, \u{NNNN}) so
// that a message shows on one line and as it reads. Text longer than 40 characters is cut there
// with "…", and its length in characters follows: "abc…" (10000000 characters).
QString QuotedText(const QString &text);

// The text whole, with control and direction characters escaped as QuotedText escapes them.
QString EscapedText(const QString &text);

// A path as a message shows it: the platform's separators, escaped as EscapedText escapes, and
// always whole, however long, since the end of a path is what tells two files apart.
QString ShownPath(const QString &path);
// The same, in double quotes.
QString QuotedPath(const QString &path);

// The time of day as messages and status bars say it: "Written at 14:05:09".
QString ClockTime();

// A count and its noun, as messages say it: "1 file", "2 files".
QString Counted(qsizetype n, const char *one, const char *many);

// A message as a sentence, with its full stop.
QString Sentence(QString message);

// The one sentence of a failure on a file: Cannot VERB "PATH": REASON. (the full stop added
// when the reason has none).
QString CannotMessage(const QString &verb, const QString &path, const QString &reason);
