#pragma once

#include "record/PrerequisiteFlags.h"
#include "record/UnitRecord.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// The fields as the user meets them, in the window and on the command line alike: one
// descriptor for each kind of field (a number, a list, the movement choices, the
// prerequisites), which every reader asks, and the rule that turns a number's text into its
// value.

// A number field: its box, caption, place in the record and range.
struct NumberBox
{
    const char *name;    // the control's object name
    const char *caption; // its label
    RecordField field;
    std::uint32_t maximum; // largest value the field holds
};

inline constexpr std::uint32_t WordMaximum = 0xFFFF;
inline constexpr std::uint32_t ByteMaximum = 0xFF;

// The eleven number boxes in the order in which both directions visit them.
inline constexpr std::array NumberBoxes{
    NumberBox{"LabeledEdit1", "Cost", Field::Cost, WordMaximum},
    NumberBox{"LabeledEdit2", "Attack", Field::Attack, WordMaximum},
    NumberBox{"LabeledEdit3", "Health points", Field::HealthPoints, WordMaximum},
    NumberBox{"LabeledEdit4", "Range of shooting", Field::ShootingRange, WordMaximum},
    NumberBox{"LabeledEdit5", "Review Radius", Field::ReviewRadius, WordMaximum},
    NumberBox{"LabeledEdit6", "Speed", Field::Speed, WordMaximum},
    NumberBox{"LabeledEdit7", "Speed of shooting", Field::ShootingSpeed, WordMaximum},
    NumberBox{"LabeledEdit8", "Build Time", Field::BuildTime, WordMaximum},
    NumberBox{"LabeledEdit9", "Upgardes Needed", Field::UpgradesNeeded, ByteMaximum},
    NumberBox{"LabeledEdit10", "Threat level for AI", Field::ThreatLevel, WordMaximum},
    NumberBox{"LabeledEdit11", "Turn speed", Field::TurnSpeed, WordMaximum},
};
inline constexpr std::size_t NumberBoxCount = NumberBoxes.size();

// The entries of the two lists; entry 0 of both is "None".
inline constexpr std::array CommandEntries{
    "None",
    "Attack",
    "Move",
    "Retreat",
    "Guard",
    "Area Guard",
    "Harvest",
    "Return",
    "Stop",
    "Ambush",
    "Sabotage",
    "Die",
    "Hunt",
    "Deploy",
    "Destruct",
};

inline constexpr std::array ProjectileEntries{
    "None",       "Carryal",     "'Thopter",  "Infantry",     "Troopers", "Soldier",
    "Trooper",    "Saboteur",    "Launcher",  "Deviator",     "Tank",     "Siege Tank",
    "Devastator", "Sonic Tank",  "Trike",     "Raider Trike", "Quad",     "Harvester",
    "MCV",        "Death hand",  "Rocket",    "ARocket",      "GRocket",  "Mini Rocket",
    "Bullet",     "Sonic Blast", "Sand worm", "Frigate",
};

inline constexpr std::array MovementChoices{
    "Foot",
    "Tracked",
    "Harvester",
    "Wheeled",
    "Winged",
    "Slither",
};

// A field whose word names one of a list of entries: a list, or the movement choices.
struct ListField
{
    const char *caption;
    RecordField field;
    const char *const *entries;
    std::size_t count;
    // Entry 0 is "None", stored as NoneSentinel, and entry k stands for the word k - 1;
    // otherwise entry k is the word k.
    bool noneFirst;

    // The entry that names a stored word, if any.
    constexpr std::optional<std::size_t> EntryForWord(std::uint16_t word) const
    {
        if (!noneFirst)
            return word < count ? std::optional<std::size_t>(word) : std::nullopt;
        if (word == NoneSentinel)
            return 0;
        return std::size_t(word) + 1 < count ? std::optional<std::size_t>(word + 1u) : std::nullopt;
    }
    // The word that stores an entry, 0 <= entry < count.
    constexpr std::uint16_t WordForEntry(std::size_t entry) const
    {
        if (!noneFirst)
            return std::uint16_t(entry);
        return entry == 0 ? NoneSentinel : std::uint16_t(entry - 1);
    }
};

// How a list's stored word that no entry names is shown, in the window and by zarn-unit:
// "value 14".
QString UnnamedValueText(std::uint16_t word);

inline constexpr ListField CommandList{"Default AI command",
                                       Field::DefaultAiCommand,
                                       CommandEntries.data(),
                                       CommandEntries.size(),
                                       true};
inline constexpr ListField ProjectileList{"Projectile Type",
                                          Field::ProjectileType,
                                          ProjectileEntries.data(),
                                          ProjectileEntries.size(),
                                          true};
inline constexpr ListField MovementList{
    "Movement Type", Field::MovementType, MovementChoices.data(), MovementChoices.size(), false};

// The prerequisites: 19 flags over three bytes, named in flag order.
struct PrerequisiteField
{
    const char *caption;
    const char *const *names;
    std::size_t count;
};

inline constexpr PrerequisiteField Prerequisites{
    "Prerequisites", PrerequisiteNames.data(), PrerequisiteNames.size()};

inline constexpr const char *IconCaption = "Icon";

// The text-to-integer rule of the number fields: leading spaces, an optional sign, then decimal
// digits, or $, x, X, 0x or 0X and one to eight hexadecimal digits (taken as 32-bit two's
// complement). Nothing may follow. Decimal values must fit in a signed 32-bit integer.
// A field's value passes BoxTextProblem's digits-only rule first; the signs and prefixes reach
// here only as the step of a relative change (Cost+=-50).
std::optional<std::int64_t> ParseBoxInteger(const QString &text);

// What is wrong with a field's text, in the one sentence that the box's tooltip while typing,
// the warning at Write, a refused cell of the table and zarn-unit's message all give, for
// example "Cost" must be a whole number from 0 to 65535, not "70000".; empty when the field
// takes it. A value is decimal digits alone, however it arrives: typed, pasted, set or imported.
QString BoxTextProblem(std::size_t box, const QString &text);

// The value for the box's field, or BoxValueError with BoxTextProblem's sentence.
std::uint32_t BoxValue(std::size_t box, const QString &text);
