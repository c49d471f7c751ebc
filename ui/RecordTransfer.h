#pragma once

#include "record/PrerequisiteFlags.h"
#include "record/UnitFields.h"
#include "record/UnitRecord.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// The transfer between UnitRecord and the main window's controls, on plain values, so that it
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
    QString movementToolTip;       // on the movement group when no choice is selected
    PrerequisiteMarks prerequisites{};
    int previewPicture = 1;
    bool previewEnabled = false;
};

// The controls' values for UnitRecord.
ControlValues ShowRecord();

// Stores the controls' values into UnitRecord; the icon is not collected (the picker stores it).
// All or nothing: every box is checked first, and when one fails a BoxValueError naming the
// first failing box is thrown with UnitRecord unchanged.
void CollectRecord(const ControlValues &values);
