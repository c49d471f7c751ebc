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
