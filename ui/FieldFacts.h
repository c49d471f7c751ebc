#pragma once

#include "record/UnitFields.h"
#include "record/UnitRecord.h"

#include <QString>

#include <cstddef>

// The texts that explain a field in its tooltip: where the record holds it, what it takes, and
// the value the file holds (when one is open, from loaded: the record as loaded or last written).

// "Cost: offset 22, word, 0 to 65535; loaded 300 (0x012C)"
QString NumberFieldFacts(std::size_t box, const UnitRecordBytes *loaded);
// A list or the movement choices: offset, how the entries are stored, loaded value.
QString ListFieldFacts(const ListField &list, const UnitRecordBytes *loaded);
// "Light Factory: byte 31, bit 3"
QString PrerequisiteFacts(std::size_t flag);
