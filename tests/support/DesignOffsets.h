#pragma once

// The record's offsets as the design gives them, written here by hand a second time: a test
// that stores or reads a field at these finds a wrong offset in the record's own table, which a
// test going through that table would carry both ways unseen.

#include <cstddef>

namespace Offset {
inline constexpr std::size_t HealthPoints = 16;
inline constexpr std::size_t ReviewRadius = 18;
inline constexpr std::size_t IconCode = 20;
inline constexpr std::size_t Cost = 22;
inline constexpr std::size_t BuildTime = 24;
inline constexpr std::size_t PrerequisitesHigh = 29; // flags 16 to 18, bits 0 to 2
inline constexpr std::size_t PrerequisitesMid = 30;  // flags 8 to 15
inline constexpr std::size_t PrerequisitesLow = 31;  // flags 0 to 7
inline constexpr std::size_t UpgradesNeeded = 33;
inline constexpr std::size_t ThreatLevel = 48;
inline constexpr std::size_t MovementType = 62;
inline constexpr std::size_t Speed = 66;
inline constexpr std::size_t TurnSpeed = 68;
inline constexpr std::size_t DefaultAiCommand = 74;
inline constexpr std::size_t ShootingSpeed = 80;
inline constexpr std::size_t ShootingRange = 82;
inline constexpr std::size_t Attack = 84;
inline constexpr std::size_t ProjectileType = 88;
} // namespace Offset
