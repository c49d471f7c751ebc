#pragma once

// A change to one field of a unit, as zarn-unit set's arguments and the table's bulk edits make
// it: a value as export writes it, a sum or a product for a number, or structures added to or
// removed from the prerequisites. A number's result is checked against its field's range and
// refused, never clamped or wrapped.

#include "batch/UnitColumns.h"

#include <QString>

#include <cstdint>
#include <optional>

struct FieldChange
{
    enum How {
        Set,         // FIELD=VALUE
        Add,         // FIELD+=N
        Subtract,    // FIELD-=N
        Multiply,    // FIELD*=P% or FIELD*=F, rounded to the nearest whole number, half away
                     // from zero
        AddNames,    // Prerequisites+=NAMES
        RemoveNames, // Prerequisites-=NAMES
    };

    const UnitColumn *column = nullptr;
    How how = Set;
    QString value;

    // Makes the change; throws RecordError with one sentence naming the field when the value
    // is not one it takes or the result is out of its range.
    void applyTo(UnitRecordBytes &record) const;
};

// FIELD=VALUE, FIELD+=N, FIELD-=N, FIELD*=P% or FIELD*=F for a number, Prerequisites+=NAMES or
// Prerequisites-=NAMES; nullopt when the text before the "=" names no field. Throws
// RecordError for an operator the field does not take (Movement Type*=2).
std::optional<FieldChange> ParseFieldChange(const QString &argument);

// The whole number that old becomes by the change (Add, Subtract or Multiply), before any check
// of range; throws RecordError when the amount is not a number of the form it takes.
std::int64_t AdjustedNumber(std::int64_t old, FieldChange::How how, const QString &amount);

// How a number differs from its reference: "+50, +20 %", "-30, -12.5 %", or "+50" alone where
// the reference is 0. The percentage has at most one decimal, rounded half away from zero.
QString DifferenceText(std::int64_t value, std::int64_t reference);
