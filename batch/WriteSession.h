#pragma once

// One write of changed units, as a program that asks writes them: every file staged whole
// before any is replaced; a file another program changed since it was read is refused and named
// in one question; only the files the user agreed to are written over, each only as it was when
// asked; and a file that changed again after the answer is asked about again.

#include "batch/Unit.h"

#include <QStringList>

#include <functional>
#include <vector>

// Asked about the files another program changed, by path: true to write over them as they are.
using AskWriteOver = std::function<bool(const QStringList &paths)>;

// Writes every unit's edited record, all or none; the units name different files. False, with
// nothing written, when the user declined; a failure throws RecordError, as WriteUnits does.
// Without ask, a file another program changed is refused with UnitFileChangedError.
bool WriteAskingAboutDiskChanges(const std::vector<Unit *> &units, const AskWriteOver &ask);

// The units whose files another program changed since they were read, by path; found, when
// given, takes the bytes each now holds.
QStringList ChangedOnDisk(const std::vector<const Unit *> &units,
                          std::map<QString, QByteArray> *found = nullptr);
