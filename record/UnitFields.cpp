/*
 * Turns the text of number fields into values and words the refusal when it cannot.
 * ParseBoxInteger strips spaces, sign and prefix and hands the digits to the hexadecimal or the
 * decimal reader. BoxTextProblem puts a stricter rule in front of it, digits alone within the
 * box's range, and BoxValue converts only text that passed that rule.
 */
#include "record/UnitFields.h"

#include "record/QuotedText.h"
#include "record/RecordError.h"

#include <algorithm>

namespace {

int hexDigit(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        return c.unicode() - 'a' + 10;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    return -1;
}

// One to eight hexadecimal digits, taken as a 32-bit two's complement value; a sign before the
// prefix negates it.
std::optional<std::int64_t> hexadecimalValue(QStringView digits, bool negative)
{
    // Eight digits fill the 32 bits exactly; a ninth would push the first out of value.
    if (digits.isEmpty() || digits.size() > 8)
        return std::nullopt;
    std::uint32_t value = 0;
    for (QChar c : digits) {
        const int d = hexDigit(c);
        if (d < 0)
            return std::nullopt;
        value = (value << 4) | std::uint32_t(d);
    }
    // The top bit becomes the sign: FFFFFFFF reads as -1, and -$FFFFFFFF as 1. The 64-bit result
    // lets 80000000 be negated, which 32 bits could not hold.
    const std::int64_t signedValue = std::int32_t(value);
    return negative ? -signedValue : signedValue;
}

// Decimal digits whose signed value fits in 32 bits.
std::optional<std::int64_t> decimalValue(QStringView digits, bool negative)
{
    if (digits.isEmpty())
        return std::nullopt;
    std::int64_t value = 0;
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
        // Tested after each digit, so a long text stops before the 64-bit value can overflow. The
        // extra 1 lets 2147483648 through, because with a minus sign it is the smallest 32-bit
        // value.
        if (value > std::int64_t(INT32_MAX) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    // Refuses 2147483648 when no minus sign came with it.
    if (value > INT32_MAX)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<std::int64_t> ParseBoxInteger(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    // Either sign is stepped over, but only a minus sets negative.
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');

    // What follows the sign picks the reader. A prefix with nothing after it, such as "$", leaves
    // no digits and is refused, while "0" alone has no prefix and is decimal.
    const QStringView rest = QStringView(text).mid(i);
    qsizetype prefix = 0;
    if (rest.startsWith(QLatin1Char('$')) || rest.startsWith(QLatin1Char('x'))
        || rest.startsWith(QLatin1Char('X'))) {
        prefix = 1;
    } else if (rest.startsWith(QLatin1String("0x")) || rest.startsWith(QLatin1String("0X"))) {
        prefix = 2;
    }
    return prefix > 0 ? hexadecimalValue(rest.mid(prefix), negative) : decimalValue(rest, negative);
}

QString BoxTextProblem(std::size_t box, const QString &text)
{
    // at() throws std::out_of_range for an index past the last box.
    const NumberBox &b = NumberBoxes.at(box);
    // Decimal digits alone, as the boxes take them, however the text arrives: a sign, a space
    // or a hexadecimal prefix is refused, not read as another number than it seems.
    const bool digits = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    // Digits alone may still be too large for the parser; value is then empty and the text is
    // refused like a wrong character.
    const std::optional<std::int64_t> value
        = digits ? ParseBoxInteger(text) : std::optional<std::int64_t>();
    if (value && *value >= 0 && *value <= std::int64_t(b.maximum))
        return QString();
    // The typed text is filled in last, so a %1 inside it is not taken for a place to fill.
    return QStringLiteral("\"%1\" must be a whole number from 0 to %2, not %3.")
        .arg(QLatin1String(b.caption))
        .arg(b.maximum)
        .arg(QuotedText(text));
}

std::uint32_t BoxValue(std::size_t box, const QString &text)
{
    const QString problem = BoxTextProblem(box, text);
    if (!problem.isEmpty())
        throw BoxValueError(int(box), problem);
    // The parse cannot come back empty here: no problem means the same text has just been parsed
    // and found in range.
    return std::uint32_t(*ParseBoxInteger(text));
}

QString UnnamedValueText(std::uint16_t word)
{
    // Gives the stored word itself, not an entry number, so a list whose first entry is "None"
    // shows 14 for word 14.
    return QStringLiteral("value %1").arg(word);
}
