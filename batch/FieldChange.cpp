/*
 * Reads a change to one field from a command argument and carries it out on a unit's record.
 * ParseFieldChange keeps the amount as text, and applyTo reads it only when it meets a record, so
 * a bad amount is reported then and not while the argument is parsed. Sums and products go through
 * AdjustedNumber in signed 64-bit numbers, and applyTo checks the range before it stores.
 * DifferenceText puts the gap between two numbers into words, with the rounding that products use.
 */
#include "batch/FieldChange.h"

#include "record/QuotedText.h"
#include "record/RecordError.h"
#include "record/UnitFields.h"

namespace {

// a / b rounded to the nearest whole number, half away from zero; b > 0.
std::int64_t roundedQuotient(std::int64_t a, std::int64_t b)
{
    // Adding half the divisor rounds a half up, and working on the magnitude makes that away from
    // zero on both sides: -5 / 2 gives (10 + 2) / 4 = 3, so -3.
    const std::int64_t magnitude = ((a < 0 ? -a : a) * 2 + b) / (2 * b);
    return a < 0 ? -magnitude : magnitude;
}

// A factor kept as a fraction of whole numbers: 1.1 is exactly 11 / 10, so no floating-point error
// reaches the rounding.
struct Factor
{
    std::int64_t numerator;
    std::int64_t denominator;
};

// "110%", "110 %", "1.1", "0.95" or "-50%": digits with at most one point and six digits each
// side, and an optional sign and percent sign; nullopt for anything else.
std::optional<Factor> factorOf(const QString &text)
{
    QString digits = text.trimmed();
    std::int64_t denominator = 1;
    if (digits.endsWith(QLatin1Char('%'))) {
        digits.chop(1);
        digits = digits.trimmed();
        denominator = 100;
    }
    bool negative = false;
    if (digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-'))) {
        negative = digits.startsWith(QLatin1Char('-'));
        digits.remove(0, 1);
    }
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? digits : digits.left(point);
    const QString fraction = point < 0 ? QString() : digits.mid(point + 1);
    // A lone point or sign leaves both parts empty and is refused, while "5." and ".5" pass.
    if ((whole.isEmpty() && fraction.isEmpty()) || whole.size() > 6 || fraction.size() > 6)
        return std::nullopt;
    std::int64_t numerator = 0;
    // Both parts are read as one number without the point. A second point lands in fraction and is
    // refused here as no digit.
    for (const QChar c : whole + fraction) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        numerator = numerator * 10 + (c.unicode() - '0');
    }
    // Each decimal place multiplies the divisor by ten, on top of the 100 of a percent sign:
    // "12.5%" becomes 125 / 1000.
    for (qsizetype i = 0; i < fraction.size(); ++i)
        denominator *= 10;
    return Factor{negative ? -numerator : numerator, denominator};
}

// The operation as a message shows it: "330 + 50", "65535 × 110%".
QString operationText(std::int64_t old, FieldChange::How how, const QString &amount)
{
    const char *sign = how == FieldChange::Add ? "+" : how == FieldChange::Subtract ? "-" : "×";
    return QStringLiteral("%1 %2 %3").arg(old).arg(QString::fromUtf8(sign), amount.trimmed());
}

} // namespace

std::int64_t AdjustedNumber(std::int64_t old, FieldChange::How how, const QString &amount)
{
    if (how == FieldChange::Multiply) {
        const std::optional<Factor> factor = factorOf(amount);
        if (!factor)
            throw RecordError(QStringLiteral("%1 is no factor; give a percentage such as 110% or "
                                             "a number such as 1.1.")
                                  .arg(QuotedText(amount)));
        // Rounded once, after the product: 65535 × 110% is 7208850 / 100 = 72088.5, which becomes
        // 72089.
        return roundedQuotient(old * factor->numerator, factor->denominator);
    }
    const std::optional<std::int64_t> step = ParseBoxInteger(amount);
    if (!step)
        throw RecordError(
            QStringLiteral("%1 is no whole number to add or subtract.").arg(QuotedText(amount)));
    return how == FieldChange::Subtract ? old - *step : old + *step;
}

void FieldChange::applyTo(UnitRecordBytes &record) const
{
    switch (how) {
    case Set:
        StoreText(*column, value, record);
        return;
    case AddNames:
    case RemoveNames:
        ChangePrerequisites(value, how == AddNames, record);
        return;
    case Add:
    case Subtract:
    case Multiply:
        break;
    }
    // Only the three number operations get this far, and they need a number column, because box is
    // used as an index into NumberBoxes. ParseFieldChange pairs them with no other kind.
    const NumberBox &box = NumberBoxes[column->box];
    const std::int64_t old = GetRecordField(record, box.field);
    std::int64_t result = 0;
    try {
        result = AdjustedNumber(old, how, value);
    } catch (const RecordError &error) {
        throw RecordError(QStringLiteral("\"%1\": %2").arg(column->caption, error.message()));
    }
    // Checked while still signed: 30 - 50 is -20 here and is refused, where the cast below would
    // wrap it to a huge number.
    if (result < 0 || result > std::int64_t(box.maximum)) {
        throw RecordError(QStringLiteral("\"%1\" cannot become %2 (%3); it takes a whole "
                                         "number from 0 to %4.")
                              .arg(column->caption)
                              .arg(result)
                              .arg(operationText(old, how, value))
                              .arg(box.maximum));
    }
    PutRecordField(record, box.field, std::uint32_t(result));
}

std::optional<FieldChange> ParseFieldChange(const QString &argument)
{
    const qsizetype equals = argument.indexOf(QLatin1Char('='));
    // No "=", or nothing before it. Past this check caption has at least one character for back()
    // and chopped(1) to take.
    if (equals <= 0)
        return std::nullopt;
    const QString value = argument.mid(equals + 1);
    const QString caption = argument.left(equals);
    // The whole text before the first "=" is tried as a field first; only if it names none is its
    // last character read as an operator. "Prerequisites+=X" fails as "Prerequisites+" and is then
    // found as "Prerequisites" with the sign "+".
    if (const UnitColumn *column = FindColumn(caption))
        return FieldChange{column, FieldChange::Set, value};
    const QChar sign = caption.back();
    const UnitColumn *column = FindColumn(caption.chopped(1));
    if (!column
        || (sign != QLatin1Char('+') && sign != QLatin1Char('-') && sign != QLatin1Char('*')))
        return std::nullopt;
    if (column->kind == ColumnKind::Number) {
        const FieldChange::How how = sign == QLatin1Char('+')   ? FieldChange::Add
                                     : sign == QLatin1Char('-') ? FieldChange::Subtract
                                                                : FieldChange::Multiply;
        return FieldChange{column, how, value};
    }
    if (column->kind == ColumnKind::Prerequisites && sign != QLatin1Char('*')) {
        return FieldChange{column,
                           sign == QLatin1Char('+') ? FieldChange::AddNames
                                                    : FieldChange::RemoveNames,
                           value};
    }
    // The field exists but does not take this operator, so the error names it instead of returning
    // nullopt, which stands for no field change at all.
    throw RecordError(
        QStringLiteral("\"%1\" takes only \"=\"%2; \"+=\", \"-=\" and \"*=\" are for numbers.")
            .arg(column->caption,
                 column->kind == ColumnKind::Prerequisites
                     ? QStringLiteral(", \"+=\" and \"-=\" (structures added or removed)")
                     : QString()));
}

QString DifferenceText(std::int64_t value, std::int64_t reference)
{
    const auto withSign = [](std::int64_t n, const QString &magnitude) {
        return (n > 0 ? QStringLiteral("+") : n < 0 ? QStringLiteral("-") : QString()) + magnitude;
    };
    const std::int64_t step = value - reference;
    const QString text = withSign(step, QString::number(step < 0 ? -step : step));
    if (reference == 0)
        return text;
    // Tenths of a percent, hence the 1000: 210 against 240 is -30000 / 240 = -125, shown as "-12.5
    // %". The reference must be above 0 here, as roundedQuotient requires of its divisor.
    const std::int64_t tenths = roundedQuotient(step * 1000, reference);
    const std::int64_t magnitude = tenths < 0 ? -tenths : tenths;
    QString percent = QString::number(magnitude / 10);
    if (magnitude % 10 != 0)
        percent += QLatin1Char('.') + QString::number(magnitude % 10);
    // The percentage takes its sign from its own rounded value, so 10001 against 10000 reads "+1,
    // 0 %".
    return text + QStringLiteral(", ") + withSign(tenths, percent) + QStringLiteral(" %");
}
