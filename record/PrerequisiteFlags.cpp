/*
 * Moves the prerequisite flags between an array of marks and the record's bytes. Both directions
 * find a flag through PrerequisitePlace and unpack its byte the same way, so what one writes the
 * other reads back.
 */
#include "record/PrerequisiteFlags.h"

#include "record/UnitRecord.h"

FlagByteBits UnpackFlagByte(std::uint8_t byte)
{
    FlagByteBits bits{};
    for (std::size_t i = 0; i < bits.size(); ++i)
        bits[i] = (byte >> i) & 1u;
    return bits;
}

std::uint8_t PackFlagByte(const FlagByteBits &bits)
{
    unsigned byte = 0;
    for (std::size_t i = 0; i < bits.size(); ++i)
        byte |= unsigned(bits[i]) << i;
    return static_cast<std::uint8_t>(byte);
}

PrerequisiteMarks ShowPrerequisites(const UnitRecordBytes &record)
{
    PrerequisiteMarks marks{};
    for (std::size_t flag = 0; flag < PrerequisiteCount; ++flag) {
        const FlagPlace place = PrerequisitePlace(flag);
        marks[flag] = UnpackFlagByte(GetRecordByte(record, place.offset))[place.bit];
    }
    return marks;
}

void CollectPrerequisites(const PrerequisiteMarks &marks, UnitRecordBytes &record)
{
    // Flag by flag, so that the bits of byte 29 that carry no flag keep their loaded value.
    for (std::size_t flag = 0; flag < PrerequisiteCount; ++flag) {
        // Flag 10, for example, is bit 2 of byte 30. The byte is read afresh each round, so the
        // flags written in earlier rounds stay.
        const FlagPlace place = PrerequisitePlace(flag);
        FlagByteBits bits = UnpackFlagByte(GetRecordByte(record, place.offset));
        bits[place.bit] = marks[flag];
        PutRecordByte(record, PackFlagByte(bits), place.offset);
    }
}
