/*
 * Builds the tooltip texts for number boxes, lists and prerequisite flags from the field tables.
 * Number and list texts end with the value from the loaded record, which one shared helper
 * formats; without a record that ending is empty.
 */
#include "ui/FieldFacts.h"

#include "record/PrerequisiteFlags.h"

namespace {

QString widthName(RecordField field)
{
    return field.width == FieldWidth::Word ? QStringLiteral("word") : QStringLiteral("byte");
}

// "; loaded 300 (0x012C)", with as many hexadecimal digits as the field has.
QString loadedText(RecordField field, const UnitRecordBytes *loaded)
{
    if (!loaded)
        return QString();
    const unsigned value = GetRecordField(*loaded, field);
    // Padding shows the field's full width: 300 in a word is 12C and becomes 012C, while 10 in a
    // byte becomes 0A.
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

QString ListFieldFacts(const ListField &list, const UnitRecordBytes *loaded)
{
    // Needs a list with at least one entry, or two when noneFirst is set, since entry 1 is read
    // below.
    const QString last = QLatin1String(list.entries[list.count - 1]);
    // With noneFirst, entry 0 is "None" and the text counts from entry 1. The last entry's number
    // comes from WordForEntry in both cases, so the tooltip follows the same mapping that
    // CollectRecord stores with.
    const QString stored
        = list.noneFirst
              ? QStringLiteral("\"None\" is stored as 0xFFFF, then \"%1\" as 0 to \"%2\" as %3")
                    .arg(QLatin1String(list.entries[1]), last)
                    .arg(list.WordForEntry(list.count - 1))
              : QStringLiteral("\"%1\" is stored as 0 to \"%2\" as %3")
                    .arg(QLatin1String(list.entries[0]), last)
                    .arg(list.WordForEntry(list.count - 1));
    return QStringLiteral("%1: offset %2, word; %3")
               .arg(QLatin1String(list.caption))
               .arg(list.field.offset)
               .arg(stored)
           + loadedText(list.field, loaded);
}

QString PrerequisiteFacts(std::size_t flag)
{
    const FlagPlace place = PrerequisitePlace(flag);
    return QStringLiteral("%1: byte %2, bit %3")
        .arg(QLatin1String(PrerequisiteNames.at(flag)))
        .arg(place.offset)
        .arg(place.bit);
}
