// The number fields' conversion, on any text: it never crashes or hangs; it gives what Qt's own
// conversions give on the same grammar; what it accepts is within the field's range and prints
// back to a text it accepts as the same value; what it refuses is refused with the field's own
// error.

#include "record/RecordError.h"
#include "record/UnitFields.h"

#include <QRegularExpression>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fault(const char *what, const QString &text)
{
    std::fprintf(stderr, "fuzz_boxtext: %s: \"%s\"\n", what, qPrintable(text));
    std::abort();
}

// The grammar written as a regular expression, and the digits read by QString's conversions: a
// second statement of the rule, sharing no code with it.
std::optional<std::int64_t> oracle(const QString &text)
{
    static const QRegularExpression grammar(
        QStringLiteral("\\A *([+-]?)(?:(?:\\$|0x|0X|x|X)([0-9A-Fa-f]{1,8})|([0-9]+))\\z"));
    const QRegularExpressionMatch match = grammar.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const bool negative = match.captured(1) == QLatin1String("-");
    if (match.capturedLength(2) > 0) {
        const std::int64_t value = qint32(match.captured(2).toUInt(nullptr, 16));
        return negative ? -value : value;
    }
    QString digits = match.captured(3);
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    if (digits.size() > 10)
        return std::nullopt;
    const std::int64_t value = negative ? -digits.toLongLong() : digits.toLongLong();
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return value;
}

void check(std::size_t box, const QString &text)
{
    const std::optional<std::int64_t> parsed = oracle(text);
    if (ParseBoxInteger(text) != parsed)
        fault("the conversion differs from Qt's on the same grammar", text);
    const std::uint32_t maximum = NumberBoxes[box].maximum;
    // A field's value is decimal digits alone; the rest of the grammar is a step's.
    const bool digits = QRegularExpression(QStringLiteral("\\A[0-9]+\\z")).match(text).hasMatch();
    const bool inRange = digits && parsed && *parsed >= 0 && *parsed <= std::int64_t(maximum);
    std::uint32_t value = 0;
    try {
        value = BoxValue(box, text);
    } catch (const BoxValueError &error) {
        if (inRange)
            fault("a value in range was refused", text);
        if (error.box != int(box))
            fault("the error names another box", text);
        return;
    }
    if (!inRange || value != std::uint32_t(*parsed))
        fault("a value out of range was accepted", text);
    if (BoxValue(box, QString::number(value)) != value)
        fault("the value does not print back to itself", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    // Both readings: UTF-8 reaches non-Latin digits and the like, Latin-1 every single byte.
    for (const QString &text :
         {QString::fromUtf8(bytes, qsizetype(size)), QString::fromLatin1(bytes, qsizetype(size))}) {
        check(0, text); // "Cost", a word
        check(8, text); // "Upgardes Needed", a byte
    }
    return 0;
}
