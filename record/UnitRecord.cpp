/*
 * Reads and writes numbers inside the 92-byte record by offset. The field functions pick the word
 * or byte function by the field's width, and the offset is checked only by assert, so a build with
 * NDEBUG relies on callers to keep it in range.
 */
#include "record/UnitRecord.h"

#include <QtEndian>

#include <cassert>

UnitRecordBytes UnitRecord{};

// The high byte comes first whatever the machine's own order: bytes 0x01, 0x2C read as 300. The
// last offset that fits a word is 90.
std::uint16_t GetRecordWord(const UnitRecordBytes &record, std::size_t offset)
{
    assert(offset + 2 <= UnitRecordSize);
    return qFromBigEndian<quint16>(record.data() + offset);
}

void PutRecordWord(UnitRecordBytes &record, std::uint16_t value, std::size_t offset)
{
    assert(offset + 2 <= UnitRecordSize);
    qToBigEndian<quint16>(value, record.data() + offset);
}

std::uint8_t GetRecordByte(const UnitRecordBytes &record, std::size_t offset)
{
    assert(offset < UnitRecordSize);
    return record[offset];
}

void PutRecordByte(UnitRecordBytes &record, std::uint8_t value, std::size_t offset)
{
    assert(offset < UnitRecordSize);
    record[offset] = value;
}

unsigned GetRecordField(const UnitRecordBytes &record, RecordField field)
{
    return field.width == FieldWidth::Word ? GetRecordWord(record, field.offset)
                                           : GetRecordByte(record, field.offset);
}

// Too large a value is cut without an error: 300 put in a byte field stores 44, and 65537 in a
// word field stores 1.
void PutRecordField(UnitRecordBytes &record, RecordField field, unsigned value)
{
    if (field.width == FieldWidth::Word)
        PutRecordWord(record, std::uint16_t(value), field.offset);
    else
        PutRecordByte(record, std::uint8_t(value), field.offset);
}

QByteArrayView RecordAsBytes(const UnitRecordBytes &record)
{
    // The record is bytes already; this is the one place that views them as chars.
    return QByteArrayView(reinterpret_cast<const char *>(record.data()), qsizetype(record.size()));
}
