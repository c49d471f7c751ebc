// The patch reader, on any bytes: it never crashes or hangs; a refusal names the patch and the
// line, or says why the file cannot be read at all; a patch it reads, written back, reads again as
// the same text, and reversed twice is the same patch. Each unit's lines laid on its own data, or
// on the bytes the input ends with, never crash.

#include "batch/PatchApply.h"
#include "batch/UnitPatch.h"
#include "record/RecordError.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fault(const char *what)
{
    std::fprintf(stderr, "fuzz_patch: %s\n", what);
    std::abort();
}

const QString Shown = QStringLiteral("\"p.zup\"");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    UnitPatch patch;
    try {
        patch = ReadPatch(bytes, Shown);
    } catch (const CollectedErrors &errors) {
        // Each problem names the patch and its line; the last says what came of them.
        const QStringList &all = errors.messages;
        if (all.isEmpty() || !all.last().endsWith(QLatin1String("; nothing was applied.")))
            fault("a refusal that does not say nothing was applied");
        for (qsizetype i = 0; i + 1 < all.size(); ++i) {
            if (!all[i].startsWith(Shown + QLatin1String(" line "))
                && !all[i].startsWith(QLatin1String("...and ")))
                fault("a refusal that does not name the patch and the line");
        }
        return 0;
    } catch (const RecordError &error) {
        if (!error.message().startsWith(Shown + QLatin1String(" cannot be read: ")))
            fault("a refusal of the whole file that does not say why");
        return 0;
    }
    const QByteArray text = PatchText(patch);
    try {
        if (PatchText(ReadPatch(text, Shown)) != text)
            fault("a patch written back reads as another");
    } catch (const RecordError &) {
        fault("a patch written back does not read");
    }
    if (PatchText(Reversed(Reversed(patch))) != text)
        fault("reversed twice, another patch");
    // The bytes the input ends with, at least a record's, as a file the lines land on.
    const QByteArray file
        = bytes.right(std::max<qsizetype>(92, bytes.size() / 2)).leftJustified(92, '\0');
    for (const PatchUnit &unit : patch.units) {
        if (unit.kind == PatchUnit::Changed)
            (void)ApplyPatchUnit(unit, file, Shown);
    }
    return 0;
}
