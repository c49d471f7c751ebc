#pragma once

#include <QByteArrayView>

#include <array>
#include <cstddef>
#include <cstdint>

// The 92-byte definition record of one unit type, exactly as a unit file stores it.
// Word fields are unsigned 16-bit big-endian values; byte fields stand alone. Bytes that no
// field below names are opaque and pass from the loaded file to the saved one unchanged.

inline constexpr std::size_t UnitRecordSize = 92;
using UnitRecordBytes = std::array<std::uint8_t, UnitRecordSize>;

// The one record of the run, shared by both windows; zero-filled at start-up.
extern UnitRecordBytes UnitRecord;

// Stands for "None" in the two list fields.
inline constexpr std::uint16_t NoneSentinel = 0xFFFF;

enum class FieldWidth : std::size_t { Byte = 1, Word = 2 };

struct RecordField
{
    std::size_t offset;
    FieldWidth width;

    constexpr std::size_t end() const { return offset + static_cast<std::size_t>(width); }
};

// Every field the editor understands, by offset. Nothing else in the program spells an offset.
namespace Field {
inline constexpr RecordField HealthPoints{16, FieldWidth::Word};
inline constexpr RecordField ReviewRadius{18, FieldWidth::Word};
inline constexpr RecordField IconCode{20, FieldWidth::Word};
inline constexpr RecordField Cost{22, FieldWidth::Word};
inline constexpr RecordField BuildTime{24, FieldWidth::Word};
inline constexpr RecordField PrerequisitesHigh{29, FieldWidth::Byte}; // flags 16..18, bits 0..2
inline constexpr RecordField PrerequisitesMid{30, FieldWidth::Byte};  // flags 8..15
inline constexpr RecordField PrerequisitesLow{31, FieldWidth::Byte};  // flags 0..7
inline constexpr RecordField UpgradesNeeded{33, FieldWidth::Byte};
inline constexpr RecordField ThreatLevel{48, FieldWidth::Word};
inline constexpr RecordField MovementType{62, FieldWidth::Word};
inline constexpr RecordField Speed{66, FieldWidth::Word};
inline constexpr RecordField TurnSpeed{68, FieldWidth::Word};
inline constexpr RecordField DefaultAiCommand{74, FieldWidth::Word};
inline constexpr RecordField ShootingSpeed{80, FieldWidth::Word};
inline constexpr RecordField ShootingRange{82, FieldWidth::Word};
inline constexpr RecordField Attack{84, FieldWidth::Word};
inline constexpr RecordField ProjectileType{88, FieldWidth::Word};

inline constexpr std::array All{
    HealthPoints,
    ReviewRadius,
    IconCode,
    Cost,
    BuildTime,
    PrerequisitesHigh,
    PrerequisitesMid,
    PrerequisitesLow,
    UpgradesNeeded,
    ThreatLevel,
    MovementType,
    Speed,
    TurnSpeed,
    DefaultAiCommand,
    ShootingSpeed,
    ShootingRange,
    Attack,
    ProjectileType,
};
} // namespace Field

namespace detail {
constexpr bool fieldsAreSound()
{
    for (std::size_t i = 0; i < Field::All.size(); ++i) {
        const RecordField &f = Field::All[i];
        if (f.end() > UnitRecordSize)
            return false;
        if (f.width == FieldWidth::Word && f.offset % 2 != 0)
            return false;
        if (i > 0 && Field::All[i - 1].end() > f.offset)
            return false; // out of order or overlapping
    }
    return true;
}
} // namespace detail
static_assert(detail::fieldsAreSound(), "fields must fit the record, in order, without overlap");

// Big-endian word access to a record. The offset is that of a word field.
std::uint16_t GetRecordWord(const UnitRecordBytes &record, std::size_t offset);
void PutRecordWord(UnitRecordBytes &record, std::uint16_t value, std::size_t offset);

// Byte access for the byte fields.
std::uint8_t GetRecordByte(const UnitRecordBytes &record, std::size_t offset);
void PutRecordByte(UnitRecordBytes &record, std::uint8_t value, std::size_t offset);

// A field of either width: a word big-endian, a byte as it stands. A byte field stores the low
// 8 bits of value.
unsigned GetRecordField(const UnitRecordBytes &record, RecordField field);
void PutRecordField(UnitRecordBytes &record, RecordField field, unsigned value);

// The whole record as bytes, for the file code and for comparisons; valid while record is.
QByteArrayView RecordAsBytes(const UnitRecordBytes &record);

// The same on the one record of the run, UnitRecord.
inline std::uint16_t GetRecordWord(std::size_t offset)
{
    return GetRecordWord(UnitRecord, offset);
}
inline void PutRecordWord(std::uint16_t value, std::size_t offset)
{
    PutRecordWord(UnitRecord, value, offset);
}
inline std::uint8_t GetRecordByte(std::size_t offset)
{
    return GetRecordByte(UnitRecord, offset);
}
inline void PutRecordByte(std::uint8_t value, std::size_t offset)
{
    PutRecordByte(UnitRecord, value, offset);
}
inline unsigned GetRecordField(RecordField field)
{
    return GetRecordField(UnitRecord, field);
}
inline void PutRecordField(RecordField field, unsigned value)
{
    PutRecordField(UnitRecord, field, value);
}
inline QByteArrayView UnitRecordAsBytes()
{
    return RecordAsBytes(UnitRecord);
}
