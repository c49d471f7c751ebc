#pragma once

// What zarn-unit's commands share: the one place a command's failure becomes its messages and
// exit status, and the small texts several commands print.

#include "cli/Commands.h"
#include "record/QuotedText.h" // Counted, which the table's messages use too

#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <functional>

// Runs a command's body; a usage error, the problems one pass collected or any other failure of
// the family ends it with its messages, keeping what it had to say before. The family's base is
// caught last, so that no failure of ours escapes a command.
CommandResult RunCommand(const std::function<void(CommandResult &)> &body);

// The bytes in hexadecimal, a space between each two.
QString HexBytes(QByteArrayView bytes);

// "26-28", or "33" for one byte.
QString Offsets(std::size_t first, std::size_t last);
