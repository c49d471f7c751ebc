#include "ui/RecordTransfer.h"

#include "ui/IconCodes.h"

#include <cassert>

namespace {

QString rawValueText(std::uint16_t value)
{
    return QStringLiteral("value %1").arg(value);
}

// A list field: NoneSentinel is entry 0, value v is entry v + 1; a value past the list's end
// chooses nothing and says what the file holds.
void showListField(RecordField field,
                   std::size_t entryCount,
                   std::optional<int> &entry,
                   QString &placeholder)
{
    const std::uint16_t value = GetRecordWord(field.offset);
    if (value == NoneSentinel)
        entry = 0;
    else if (std::size_t(value) + 1 < entryCount)
        entry = value + 1;
    else
        placeholder = rawValueText(value);
}

void collectListField(RecordField field, std::size_t entryCount, std::optional<int> entry)
{
    if (!entry)
        return; // nothing chosen: the stored value stays
    assert(*entry >= 0 && std::size_t(*entry) < entryCount);
    (void)entryCount;
    PutRecordWord(*entry == 0 ? NoneSentinel : std::uint16_t(*entry - 1), field.offset);
}

} // namespace

ControlValues ShowRecord()
{
    ControlValues v;
    for (std::size_t i = 0; i < NumberBoxCount; ++i)
        v.boxTexts[i] = QString::number(GetRecordField(NumberBoxes[i].field));
    showListField(
        Field::DefaultAiCommand, CommandEntries.size(), v.commandEntry, v.commandPlaceholder);
    showListField(Field::ProjectileType,
                  ProjectileEntries.size(),
                  v.projectileEntry,
                  v.projectilePlaceholder);

    const std::uint16_t movement = GetRecordWord(Field::MovementType.offset);
    if (movement < MovementChoices.size())
        v.movementChoice = movement;
    else
        v.movementToolTip = rawValueText(movement);

    v.prerequisites = ShowPrerequisites();

    const IconPreview preview = PictureForIconCode(GetRecordWord(Field::IconCode.offset));
    v.previewPicture = preview.picture;
    v.previewEnabled = preview.enabled;
    return v;
}

void CollectRecord(const ControlValues &values)
{
    // Check every box before storing anything, so that a failure leaves the record as it was.
    std::array<std::uint32_t, NumberBoxCount> numbers{};
    for (std::size_t i = 0; i < NumberBoxCount; ++i)
        numbers[i] = BoxValue(i, values.boxTexts[i]);

    for (std::size_t i = 0; i < NumberBoxCount; ++i)
        PutRecordField(NumberBoxes[i].field, numbers[i]);
    collectListField(Field::DefaultAiCommand, CommandEntries.size(), values.commandEntry);
    collectListField(Field::ProjectileType, ProjectileEntries.size(), values.projectileEntry);
    if (values.movementChoice) {
        assert(*values.movementChoice >= 0
               && std::size_t(*values.movementChoice) < MovementChoices.size());
        PutRecordWord(std::uint16_t(*values.movementChoice), Field::MovementType.offset);
    }
    CollectPrerequisites(values.prerequisites);
}
