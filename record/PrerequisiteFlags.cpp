#include "record/PrerequisiteFlags.h"

#include "record/UnitRecord.h"

namespace {

// Which record byte holds flags 8k..8k+7, lowest flags first.
constexpr std::array<RecordField, 3> FlagBytes{
    Field::PrerequisitesLow,
    Field::PrerequisitesMid,
    Field::PrerequisitesHigh,
};

// Byte 29 holds only flags 16..18, in its three low bits.
constexpr std::uint8_t HighByteFlagMask = 0x07;

} // namespace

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
        const FlagByteBits bits = UnpackFlagByte(GetRecordByte(record, FlagBytes[flag / 8].offset));
        marks[flag] = bits[flag % 8];
    }
    return marks;
}

void CollectPrerequisites(const PrerequisiteMarks &marks, UnitRecordBytes &record)
{
    for (std::size_t k = 0; k < FlagBytes.size(); ++k) {
        FlagByteBits bits{};
        for (std::size_t i = 0; i < bits.size() && 8 * k + i < PrerequisiteCount; ++i)
            bits[i] = marks[8 * k + i];
        std::uint8_t byte = PackFlagByte(bits);
        const std::size_t offset = FlagBytes[k].offset;
        if (offset == Field::PrerequisitesHigh.offset) {
            // Keep the bits that carry no flag exactly as they were loaded.
            byte = (byte & HighByteFlagMask) | (GetRecordByte(record, offset) & ~HighByteFlagMask);
        }
        PutRecordByte(record, byte, offset);
    }
}
