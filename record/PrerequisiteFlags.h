#pragma once

#include "record/UnitRecord.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The structures a unit type needs before it can be built: 19 one-bit flags over record bytes
// 29..31. Seen as one big-endian number over those bytes, flag i is bit i.

inline constexpr std::size_t PrerequisiteCount = 19;
using PrerequisiteMarks = std::array<bool, PrerequisiteCount>;

// The names shown for the flags, in flag order.
inline constexpr std::array PrerequisiteNames{
    "Concrete", "Concrete4",  "Palace",   "Light Factory", "Heavy Factory", "Hi-tech",  "IX",
    "WOR",      "Const Yard", "Windtrap", "Barracks",      "Starport",      "Refinery", "Repair",
    "Wall",     "Turret",     "R-turret", "Spice silo",    "Outpost",
};
static_assert(PrerequisiteNames.size() == PrerequisiteCount, "a name for every flag");

// Where a flag is held: flags 0 to 7 in byte 31, 8 to 15 in byte 30, 16 to 18 in the three low
// bits of byte 29, each flag i at bit i % 8.
struct FlagPlace
{
    std::size_t offset;
    unsigned bit;
};
constexpr FlagPlace PrerequisitePlace(std::size_t flag)
{
    return {Field::PrerequisitesLow.offset - flag / 8, unsigned(flag % 8)};
}
static_assert(PrerequisitePlace(PrerequisiteCount - 1).offset == Field::PrerequisitesHigh.offset,
              "the last flag in the first byte");

// The bits of byte 29 that hold flags (16 to 18); the others hold no field.
inline constexpr std::uint8_t HighByteFlagMask = (1u << (PrerequisiteCount - 16)) - 1;

using FlagByteBits = std::array<bool, 8>;

// Element i is bit i (bit 0 the least significant).
FlagByteBits UnpackFlagByte(std::uint8_t byte);
std::uint8_t PackFlagByte(const FlagByteBits &bits);

// The 19 marks as the record holds them.
PrerequisiteMarks ShowPrerequisites(const UnitRecordBytes &record);

// Writes the 19 marks into the record. Bits 3..7 of byte 29 carry no flag and keep their
// loaded value; byte 28 is never touched.
void CollectPrerequisites(const PrerequisiteMarks &marks, UnitRecordBytes &record);

// The same on UnitRecord.
inline PrerequisiteMarks ShowPrerequisites()
{
    return ShowPrerequisites(UnitRecord);
}
inline void CollectPrerequisites(const PrerequisiteMarks &marks)
{
    CollectPrerequisites(marks, UnitRecord);
}
