#pragma once

// A formula over a unit's number fields, as a computed column or a filter writes it:
// Cost / "Health points", Attack * Range_of_shooting / Cost. Numbers, the number fields by
// caption (in double quotes, or with "_" for each space), + - * /, parentheses, unary minus,
// and min, max, abs and sqrt; a condition also compares (< <= > >= = !=) and joins comparisons
// with "and" and "or". Nothing else: no assignment, no other function, no constant.

#include "record/RecordError.h"
#include "record/UnitRecord.h"

#include <QString>

#include <memory>
#include <optional>

// Why a formula cannot be read, and where: the position, from 0, in the text as typed.
class FormulaError : public RecordError
{
public:
    FormulaError(qsizetype position, const QString &reason);
    qsizetype position;
    QString reason;
};

class Formula
{
public:
    enum Kind { Value, Condition };

    // Reads the text; throws FormulaError at the first mistake.
    explicit Formula(const QString &text, Kind kind = Value);
    ~Formula();
    Formula(const Formula &) = delete;
    Formula &operator=(const Formula &) = delete;

    const QString &text() const { return typed; }

    // The formula's value for the record, or why it has none ("it divides by zero").
    struct Result
    {
        std::optional<double> value;
        QString problem;
    };
    Result evaluate(const UnitRecordBytes &record) const;

private:
    struct Engine;
    QString typed;
    std::unique_ptr<Engine> engine;
};

// Whether a sheet's column is headed as export --column heads a computed one, "NAME = FORMULA",
// with a formula that reads.
bool IsComputedColumn(const QString &header);

// A computed value as a cell shows it: at most two decimals, none when it is whole ("2.5",
// "0.33", "4").
QString FormulaValueText(double value);
