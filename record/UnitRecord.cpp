#include "record/UnitRecord.h"

#include <QtEndian>

#include <cassert>

UnitRecordBytes UnitRecord{};

std::uint16_t GetRecordWord(std::size_t offset)
{
    assert(offset + 2 <= UnitRecordSize);
    return qFromBigEndian<quint16>(UnitRecord.data() + offset);
}

void PutRecordWord(std::uint16_t value, std::size_t offset)
{
    assert(offset + 2 <= UnitRecordSize);
    qToBigEndian<quint16>(value, UnitRecord.data() + offset);
}

std::uint8_t GetRecordByte(std::size_t offset)
{
    assert(offset < UnitRecordSize);
    return UnitRecord[offset];
}

void PutRecordByte(std::uint8_t value, std::size_t offset)
{
    assert(offset < UnitRecordSize);
    UnitRecord[offset] = value;
}

unsigned GetRecordField(RecordField field)
{
    return field.width == FieldWidth::Word ? GetRecordWord(field.offset)
                                           : GetRecordByte(field.offset);
}

void PutRecordField(RecordField field, unsigned value)
{
    if (field.width == FieldWidth::Word)
        PutRecordWord(std::uint16_t(value), field.offset);
    else
        PutRecordByte(std::uint8_t(value), field.offset);
}

QByteArrayView UnitRecordAsBytes()
{
    // The record is bytes already; this is the one place that views them as chars.
    return QByteArrayView(reinterpret_cast<const char *>(UnitRecord.data()),
                          qsizetype(UnitRecord.size()));
}
