#pragma once

#include <QString>

// Text from outside (a typed value, a cell of a sheet, a file name) as a message quotes it: in
// double quotes, with control and direction characters escaped (\r, \n, \t, \xNN, \u{NNNN}) so
// that a message shows on one line and as it reads. Text longer than 40 characters is cut there
// with "…", and its length in characters follows: "abc…" (10000000 characters).
QString QuotedText(const QString &text);

// The text whole, with control and direction characters escaped as QuotedText escapes them.
QString EscapedText(const QString &text);
