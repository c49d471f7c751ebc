#include "ui/FieldFacts.h"

#include "record/PrerequisiteFlags.h"
#include "record/UnitFields.h"

namespace {

unsigned valueIn(const UnitRecordBytes &record, RecordField field)
{
    if (field.width == FieldWidth::Byte)
        return record[field.offset];
    return unsigned(record[field.offset] << 8 | record[field.offset + 1]);
}

QString widthName(RecordField field)
{
    return field.width == FieldWidth::Word ? QStringLiteral("word") : QStringLiteral("byte");
}

// "; loaded 300 (0x012C)", with as many hexadecimal digits as the field has.
QString loadedText(RecordField field, const UnitRecordBytes *loaded)
{
    if (!loaded)
        return QString();
    const unsigned value = valueIn(*loaded, field);
    const int digits = field.width == FieldWidth::Word ? 4 : 2;
    const QString hex
        = QString::number(value, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
    return QStringLiteral("; loaded %1 (0x%2)").arg(value).arg(hex);
}

} // namespace

QString NumberFieldFacts(std::size_t box, const UnitRecordBytes *loaded)
{
    const NumberBox &b = NumberBoxes.at(box);
    return QStringLiteral("%1: offset %2, %3, 0 to %4")
               .arg(QLatin1String(b.caption))
               .arg(b.field.offset)
               .arg(widthName(b.field))
               .arg(b.maximum)
           + loadedText(b.field, loaded);
}

QString ListFieldFacts(bool command, const UnitRecordBytes *loaded)
{
    const RecordField field = command ? Field::DefaultAiCommand : Field::ProjectileType;
    const char *caption = command ? CommandCaption : ProjectileCaption;
    const char *first = command ? CommandEntries[1] : ProjectileEntries[1];
    const char *last = command ? CommandEntries.back() : ProjectileEntries.back();
    const std::size_t count = command ? CommandEntries.size() : ProjectileEntries.size();
    return QStringLiteral("%1: offset %2, word; \"None\" is stored as 0xFFFF, then \"%3\" as 0 "
                          "to \"%4\" as %5")
               .arg(QLatin1String(caption))
               .arg(field.offset)
               .arg(QLatin1String(first), QLatin1String(last))
               .arg(count - 2)
           + loadedText(field, loaded);
}

QString MovementFieldFacts(const UnitRecordBytes *loaded)
{
    return QStringLiteral("%1: offset %2, word; \"%3\" is stored as 0 to \"%4\" as %5")
               .arg(QLatin1String(MovementCaption))
               .arg(Field::MovementType.offset)
               .arg(QLatin1String(MovementChoices.front()), QLatin1String(MovementChoices.back()))
               .arg(MovementChoices.size() - 1)
           + loadedText(Field::MovementType, loaded);
}

QString PrerequisiteFacts(std::size_t flag)
{
    // Flag i is bit i of bytes 29 to 31 read as one big-endian number.
    const std::size_t byte = Field::PrerequisitesLow.offset - flag / 8;
    return QStringLiteral("%1: byte %2, bit %3")
        .arg(QLatin1String(PrerequisiteNames.at(flag)))
        .arg(byte)
        .arg(flag % 8);
}

QString BoxProblem(std::size_t box, const QString &text)
{
    const NumberBox &b = NumberBoxes.at(box);
    const std::optional<std::int64_t> value = ParseBoxInteger(text);
    if (value && *value >= 0 && *value <= std::int64_t(b.maximum))
        return QString();
    if (text.isEmpty()) {
        return QStringLiteral("%1 is empty: type a whole number from 0 to %2.")
            .arg(QLatin1String(b.caption))
            .arg(b.maximum);
    }
    return QStringLiteral("%1 cannot be %2: it takes a whole number from 0 to %3.")
        .arg(QLatin1String(b.caption), text)
        .arg(b.maximum);
}
