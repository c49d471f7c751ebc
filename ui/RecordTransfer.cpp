#include "ui/RecordTransfer.h"

#include "ui/EditorError.h"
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

int hexDigit(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        return c.unicode() - 'a' + 10;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    return -1;
}

} // namespace

std::optional<std::int64_t> ParseBoxInteger(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');

    const QStringView rest = QStringView(text).mid(i);
    qsizetype prefix = 0;
    if (rest.startsWith(QLatin1Char('$')) || rest.startsWith(QLatin1Char('x'))
        || rest.startsWith(QLatin1Char('X'))) {
        prefix = 1;
    } else if (rest.startsWith(QLatin1String("0x")) || rest.startsWith(QLatin1String("0X"))) {
        prefix = 2;
    }

    if (prefix > 0) {
        const QStringView digits = rest.mid(prefix);
        if (digits.isEmpty() || digits.size() > 8)
            return std::nullopt;
        std::uint32_t value = 0;
        for (QChar c : digits) {
            const int d = hexDigit(c);
            if (d < 0)
                return std::nullopt;
            value = (value << 4) | std::uint32_t(d);
        }
        const std::int64_t signedValue = std::int32_t(value);
        return negative ? -signedValue : signedValue;
    }

    if (rest.isEmpty())
        return std::nullopt;
    std::int64_t value = 0;
    for (QChar c : rest) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
        if (value > std::int64_t(INT32_MAX) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        return std::nullopt;
    return value;
}

std::uint32_t BoxValue(std::size_t box, const QString &text)
{
    const NumberBox &b = NumberBoxes.at(box);
    const std::optional<std::int64_t> value = ParseBoxInteger(text);
    if (!value || *value < 0 || *value > std::int64_t(b.maximum)) {
        const QString message
            = QStringLiteral("\"%1\" must be a whole number from 0 to %2, not \"%3\".")
                  .arg(QLatin1String(b.caption))
                  .arg(b.maximum)
                  .arg(text);
        throw BoxValueError(int(box), message.toStdString());
    }
    return std::uint32_t(*value);
}

ControlValues ShowRecord()
{
    ControlValues v;
    for (std::size_t i = 0; i < NumberBoxCount; ++i) {
        const RecordField field = NumberBoxes[i].field;
        const unsigned value = field.width == FieldWidth::Word ? GetRecordWord(field.offset)
                                                               : GetRecordByte(field.offset);
        v.boxTexts[i] = QString::number(value);
    }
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

    for (std::size_t i = 0; i < NumberBoxCount; ++i) {
        const RecordField field = NumberBoxes[i].field;
        if (field.width == FieldWidth::Word)
            PutRecordWord(std::uint16_t(numbers[i]), field.offset);
        else
            PutRecordByte(std::uint8_t(numbers[i]), field.offset);
    }
    collectListField(Field::DefaultAiCommand, CommandEntries.size(), values.commandEntry);
    collectListField(Field::ProjectileType, ProjectileEntries.size(), values.projectileEntry);
    if (values.movementChoice) {
        assert(*values.movementChoice >= 0
               && std::size_t(*values.movementChoice) < MovementChoices.size());
        PutRecordWord(std::uint16_t(*values.movementChoice), Field::MovementType.offset);
    }
    CollectPrerequisites(values.prerequisites);
}
