#pragma once

#include "record/UnitRecord.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// The fields as the user meets them, in the window and on the command line alike: the number
// fields with their captions and ranges, the entries of the two lists and the movement choices,
// and the rule that turns a number field's text into its value.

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

// Entry 0 of both lists is "None", stored as NoneSentinel; entry k stands for value k - 1.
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

// The stored movement value is the choice's index.
inline constexpr std::array MovementChoices{
    "Foot",
    "Tracked",
    "Harvester",
    "Wheeled",
    "Winged",
    "Slither",
};

inline constexpr const char *CommandCaption = "Default AI command";
inline constexpr const char *ProjectileCaption = "Projectile Type";
inline constexpr const char *MovementCaption = "Movement Type";
inline constexpr const char *PrerequisitesCaption = "Prerequisites";

inline constexpr const char *IconCaption = "Icon";

// The text-to-integer rule of the number fields: leading spaces, an optional sign, then decimal
// digits, or $, x, X, 0x or 0X and one to eight hexadecimal digits (taken as 32-bit two's
// complement). Nothing may follow. Decimal values must fit in a signed 32-bit integer.
// It is the designed conversion, and kept whole though the window's boxes take digits alone:
// zarn-unit's cells and assignments reach it with any text, signs, spaces and prefixes included.
std::optional<std::int64_t> ParseBoxInteger(const QString &text);

// The value for the box's field, or BoxValueError naming the caption, the range and the text.
std::uint32_t BoxValue(std::size_t box, const QString &text);
