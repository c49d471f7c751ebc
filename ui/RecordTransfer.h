#pragma once

#include "record/PrerequisiteFlags.h"
#include "record/UnitFields.h"
#include "record/UnitRecord.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// The transfer between a record and the main window's controls, on plain values, so that it
// works and is tested without any window.

// What the controls hold. A list or the movement group with no entry chosen (nullopt) keeps the
// stored value when collected; the texts beside say which value that is.
struct ControlValues
{
    std::array<QString, NumberBoxCount> boxTexts;
    std::optional<int> commandEntry;
    std::optional<int> projectileEntry;
    std::optional<int> movementChoice;
    QString commandPlaceholder;    // shown by the command list when no entry is chosen
    QString projectilePlaceholder; // likewise for the projectile list
    PrerequisiteMarks prerequisites{};
    int previewPicture = 1;
    bool previewEnabled = false;
};

// The controls' values for a record.
ControlValues ShowRecord(const UnitRecordBytes &record);

// Stores the controls' values into a record; the icon is not collected (the picker stores it).
// All or nothing: every box is checked first, and when one fails a BoxValueError naming the
// first failing box is thrown with the record unchanged.
void CollectRecord(const ControlValues &values, UnitRecordBytes &record);

// The same on UnitRecord.
inline ControlValues ShowRecord()
{
    return ShowRecord(UnitRecord);
}
inline void CollectRecord(const ControlValues &values)
{
    CollectRecord(values, UnitRecord);
}
