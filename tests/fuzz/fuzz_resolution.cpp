// The resolution reader, on any bytes: it never crashes or hangs; a refusal names the file and
// the line, or says why the file cannot be read at all; a resolution it reads, laid on a merge
// with a conflict of each kind, settles only with a value the conflict has, and its choices,
// written back, read again.

#include "batch/UnitMerge.h"
#include "record/RecordError.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fault(const char *what)
{
    std::fprintf(stderr, "fuzz_resolution: %s\n", what);
    std::abort();
}

const QString Shown = QStringLiteral("\"r.zur\"");

QByteArray unit(int cost, int tail)
{
    QByteArray bytes(96, '\x11');
    bytes[22] = char(cost >> 8);
    bytes[23] = char(cost);
    bytes[94] = char(tail);
    return bytes;
}

// The game and two mods at odds over a field, a byte of the tail, a unit one removes and the
// other changes, and a unit both add with different bytes.
const MergeSource &base()
{
    static const MergeSource game{
        QStringLiteral("game"),
        QStringLiteral("game"),
        {{QStringLiteral("a.wsa"), unit(300, 1)}, {QStringLiteral("b.wsa"), unit(300, 1)}}};
    return game;
}

const QList<MergeSource> &mods()
{
    static const QList<MergeSource> both{
        {QStringLiteral("m1"),
         QStringLiteral("m1"),
         {{QStringLiteral("a.wsa"), unit(330, 2)}, {QStringLiteral("c.wsa"), unit(1, 1)}}},
        {QStringLiteral("m2"),
         QStringLiteral("m2"),
         {{QStringLiteral("a.wsa"), unit(350, 3)},
          {QStringLiteral("b.wsa"), unit(310, 1)},
          {QStringLiteral("c.wsa"), unit(2, 1)}}}};
    return both;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    MergeResolution resolution;
    try {
        resolution = ReadResolution(bytes, Shown);
    } catch (const CollectedErrors &errors) {
        const QStringList &all = errors.messages;
        if (all.isEmpty() || !all.last().endsWith(QLatin1String("; nothing was merged.")))
            fault("a refusal that does not say nothing was merged");
        for (qsizetype i = 0; i + 1 < all.size(); ++i) {
            if (!all[i].startsWith(Shown + QLatin1String(" line "))
                && !all[i].startsWith(QLatin1String("...and ")))
                fault("a refusal that does not name the file and the line");
        }
        return 0;
    } catch (const RecordError &error) {
        if (!error.message().startsWith(Shown + QLatin1String(" cannot be read: ")))
            fault("a refusal of the whole file that does not say why");
        return 0;
    }
    const MergeResult merged = MergeMods(base(), mods(), {&resolution, Shown, {}});
    for (const MergeConflict &conflict : merged.conflicts) {
        if (!conflict.open() && conflict.chosen != conflict.base
            && !conflict.mods.contains(conflict.chosen))
            fault("a conflict settled with a value it does not have");
    }
    try {
        const QByteArray text = ResolutionText(merged.conflicts, merged.names);
        if (ReadResolution(text, Shown).choices.size() != merged.conflicts.size())
            fault("a resolution written back reads as another");
    } catch (const RecordError &) {
        fault("a resolution written back does not read");
    }
    return 0;
}
