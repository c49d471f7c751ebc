// The number boxes' conversion, on any text: it never crashes or hangs; what it accepts is within
// the field's range and prints back to a text it accepts as the same value; what it refuses is
// refused with the box's own error.

#include "ui/EditorError.h"
#include "ui/RecordTransfer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fault(const char *what, const QString &text)
{
    std::fprintf(stderr, "fuzz_boxtext: %s: \"%s\"\n", what, qPrintable(text));
    std::abort();
}

void check(std::size_t box, const QString &text)
{
    const std::optional<std::int64_t> parsed = ParseBoxInteger(text);
    const std::uint32_t maximum = NumberBoxes[box].maximum;
    const bool inRange = parsed && *parsed >= 0 && *parsed <= std::int64_t(maximum);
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
