#include "ui/RecordTransfer.h"

#include "record/IconCode.h"

#include <cassert>

namespace {

// The entry that names the stored word; none, with the word in the placeholder, where no
// entry names it.
std::optional<int>
shownEntry(const ListField &list, const UnitRecordBytes &record, QString *placeholder)
{
    const std::uint16_t word = GetRecordWord(record, list.field.offset);
    if (const std::optional<std::size_t> entry = list.EntryForWord(word))
        return int(*entry);
    if (placeholder)
        *placeholder = UnnamedValueText(word);
    return std::nullopt;
}

void collectEntry(const ListField &list, std::optional<int> entry, UnitRecordBytes &record)
{
    if (!entry)
        return; // nothing chosen: the stored value stays
    assert(*entry >= 0 && std::size_t(*entry) < list.count);
    PutRecordWord(record, list.WordForEntry(std::size_t(*entry)), list.field.offset);
}

} // namespace

ControlValues ShowRecord(const UnitRecordBytes &record)
{
    ControlValues v;
    for (std::size_t i = 0; i < NumberBoxCount; ++i)
        v.boxTexts[i] = QString::number(GetRecordField(record, NumberBoxes[i].field));
    v.commandEntry = shownEntry(CommandList, record, &v.commandPlaceholder);
    v.projectileEntry = shownEntry(ProjectileList, record, &v.projectilePlaceholder);
    v.movementChoice = shownEntry(MovementList, record, nullptr);
    v.prerequisites = ShowPrerequisites(record);

    const IconPreview preview = PictureForIconCode(GetRecordWord(record, Field::IconCode.offset));
    v.previewPicture = preview.picture;
    v.previewEnabled = preview.enabled;
    return v;
}

void CollectRecord(const ControlValues &values, UnitRecordBytes &record)
{
    // Check every box before storing anything, so that a failure leaves the record as it was.
    std::array<std::uint32_t, NumberBoxCount> numbers{};
    for (std::size_t i = 0; i < NumberBoxCount; ++i)
        numbers[i] = BoxValue(i, values.boxTexts[i]);

    for (std::size_t i = 0; i < NumberBoxCount; ++i)
        PutRecordField(record, NumberBoxes[i].field, numbers[i]);
    collectEntry(CommandList, values.commandEntry, record);
    collectEntry(ProjectileList, values.projectileEntry, record);
    collectEntry(MovementList, values.movementChoice, record);
    CollectPrerequisites(values.prerequisites, record);
}
