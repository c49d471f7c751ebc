#include "batch/UnitPatch.h"

#include "batch/ReferenceUnits.h"
#include "batch/Unit.h"
#include "record/PrerequisiteFlags.h"
#include "record/Problems.h"
#include "record/QuotedText.h"
#include "record/RecordError.h"
#include "record/SaveRules.h"
#include "record/UnitFile.h"
#include "record/UnitRecord.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

bool bitOf(const QByteArray &bytes, unsigned bit)
{
    // The offset counts from the start of the file and is not checked here, so bytes must reach
    // it; PatchBetween's callers owe at least a whole record.
    const FlagPlace place = PrerequisitePlace(bit);
    return (uchar(bytes[qsizetype(place.offset)]) >> place.bit) & 1u;
}

QString hashText(const QByteArray &hash)
{
    return hash.isEmpty() ? QString(PatchWords::NoBytes) : QString::fromLatin1(hash.toHex());
}

// Runs of bytes from first up to end that differ between from and to, each at most
// PatchBytesPerLine long and each side wholly present or wholly absent.
void addByteEdits(const QByteArray &from,
                  const QByteArray &to,
                  qsizetype first,
                  qsizetype end,
                  QList<PatchByteEdit> &edits)
{
    const auto differs = [&](qsizetype i) {
        return i >= from.size() || i >= to.size() || from[i] != to[i];
    };
    const auto sides = [&](qsizetype i) {
        return (i < from.size() ? 1 : 0) + (i < to.size() ? 2 : 0);
    };
    for (qsizetype i = first; i < end; ++i) {
        if (!differs(i))
            continue;
        qsizetype last = i;
        while (last + 1 < end && last + 1 - i < PatchBytesPerLine && differs(last + 1)
               && sides(last + 1) == sides(i))
            ++last;
        const qsizetype n = last - i + 1;
        edits.append({i,
                      i < from.size() ? from.mid(i, n) : QByteArray(),
                      i < to.size() ? to.mid(i, n) : QByteArray(),
                      0,
                      {}});
        i = last;
    }
}

QString byteEditLine(const PatchByteEdit &edit)
{
    return QStringLiteral("%1: %2 -> %3")
        .arg(PatchBytesWhere(edit), PatchBytesText(edit.from), PatchBytesText(edit.to));
}

QString bitText(unsigned bit, bool set)
{
    return QStringLiteral("%1: %2%3")
        .arg(QLatin1String(Prerequisites.caption),
             QLatin1String(set ? "+" : "-"),
             PatchBitName(bit));
}

void addDataLines(const QByteArray &data, QStringList &lines)
{
    // mid() stops at the end of the data: 150 bytes give lines of 64, 64 and 22.
    for (qsizetype i = 0; i < data.size(); i += PatchBytesPerLine)
        lines << QStringLiteral("data ")
                     + QString::fromLatin1(data.mid(i, PatchBytesPerLine).toHex(' '));
}

} // namespace

QString PatchBytesText(const QByteArray &bytes)
{
    return bytes.isEmpty() ? QString(PatchWords::NoBytes) : QString::fromLatin1(bytes.toHex(' '));
}

QString PatchBytesWhere(const PatchByteEdit &edit)
{
    // One side may be empty, so the longer one gives the length; offset 92 with four bytes reads
    // "bytes 92-95".
    const qsizetype n = std::max(edit.from.size(), edit.to.size());
    return n == 1 ? QStringLiteral("byte %1").arg(edit.offset)
                  : QStringLiteral("bytes %1-%2").arg(edit.offset).arg(edit.offset + n - 1);
}

QString PatchBitName(unsigned bit)
{
    return bit < PrerequisiteCount ? QString(QLatin1String(PrerequisiteNames[bit]))
                                   : QStringLiteral("bit %1").arg(bit);
}

QByteArray Sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

qsizetype PatchUnit::changeCount() const
{
    // An added or removed unit carries its bytes in data and leaves the edit lists empty, so
    // summing them would give 0.
    if (kind != Changed)
        return 1;
    return fields.size() + bits.size() + (size ? 1 : 0) + bytes.size();
}

std::optional<QByteArray> WholeUnitFile(const QString &path, Problems &problems)
{
    try {
        const UnitFileContents file = ReadUnitFile(path);
        return SavedBytes(file.record, file.tail);
    } catch (const RecordError &failure) {
        problems.add(failure.message());
        return std::nullopt;
    }
}

QList<NamedUnit> UnitsInFolder(const QString &folder, const QString &verb, Problems &problems)
{
    RequireListableFolder(folder, verb);
    QList<NamedUnit> units;
    for (const QString &path : UnitFilesIn(folder)) {
        if (const auto bytes = WholeUnitFile(path, problems))
            units.append({QFileInfo(path).fileName(), *bytes});
    }
    return units;
}

PatchUnit PatchBetween(const QString &name, const QByteArray &from, const QByteArray &to)
{
    PatchUnit unit;
    unit.name = name;
    unit.before = Sha256(from);
    unit.after = Sha256(to);
    const UnitRecordBytes a = RecordOfBytes(from);
    const UnitRecordBytes b = RecordOfBytes(to);
    for (const UnitColumn &column : UnitColumns()) {
        if (column.kind == ColumnKind::Prerequisites)
            continue;
        const QString old = ExportText(column, a), now = ExportText(column, b);
        if (old != now)
            unit.fields.append({&column, old, now, 0, {}});
    }
    for (unsigned bit = 0; bit < PrerequisiteBitCount; ++bit) {
        if (bitOf(from, bit) != bitOf(to, bit))
            unit.bits.append({bit, bitOf(to, bit), 0, {}});
    }
    if (from.size() != to.size())
        unit.size = PatchSizeEdit{from.size(), to.size(), 0, {}};
    for (const ByteRange &range : RecordLayout()) {
        if (range.field.isEmpty() && range.mask == 0xFF)
            addByteEdits(from, to, qsizetype(range.first), qsizetype(range.last) + 1, unit.bytes);
    }
    addByteEdits(from, to, UnitRecordSize, std::max(from.size(), to.size()), unit.bytes);
    return unit;
}

PatchUnit PatchAdding(const QString &name, const QByteArray &bytes)
{
    PatchUnit unit;
    unit.kind = PatchUnit::Added;
    unit.name = name;
    unit.after = Sha256(bytes);
    unit.data = bytes;
    return unit;
}

PatchUnit PatchRemoving(const QString &name, const QByteArray &bytes)
{
    // PatchAdding fills after and leaves before empty, so the swap puts the hash on the old side;
    // data stays, now meaning the old bytes.
    PatchUnit unit = PatchAdding(name, bytes);
    unit.kind = PatchUnit::Removed;
    std::swap(unit.before, unit.after);
    return unit;
}

UnitPatch PatchFromTo(const QList<NamedUnit> &from, const QList<NamedUnit> &to)
{
    QStringList names;
    // Points into the caller's list, as the entries below do, so neither list may change until the
    // patch is built.
    QHash<QString, const QByteArray *> old;
    for (const NamedUnit &unit : from) {
        names << unit.name;
        old.insert(unit.name, &unit.bytes);
    }
    const NameMatch match(names);
    // A null from marks an added unit, a null to a removed one; no entry has both null.
    struct Entry
    {
        QString name;
        const QByteArray *from = nullptr, *to = nullptr;
    };
    QList<Entry> entries;
    QSet<QString> matched;
    for (const NamedUnit &unit : to) {
        const QString base = match.find(unit.name);
        // A changed unit keeps the base's name, which the folder it is applied to holds.
        entries.append(
            {base.isEmpty() ? unit.name : base, base.isEmpty() ? nullptr : old[base], &unit.bytes});
        matched.insert(base);
    }
    for (const NamedUnit &unit : from) {
        if (!matched.contains(unit.name))
            entries.append({unit.name, &unit.bytes, nullptr});
    }
    // Stable, so names that compare equal keep the order in which they were appended.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return NaturalOrder(a.name, b.name) < 0;
    });
    UnitPatch patch;
    for (const Entry &entry : entries) {
        // A pair with equal bytes yields nothing, even if the two names differ in case.
        if (!entry.from)
            patch.units << PatchAdding(entry.name, *entry.to);
        else if (!entry.to)
            patch.units << PatchRemoving(entry.name, *entry.from);
        else if (*entry.from != *entry.to)
            patch.units << PatchBetween(entry.name, *entry.from, *entry.to);
    }
    return patch;
}

QByteArray PatchText(const UnitPatch &patch, const QStringList &comments)
{
    QStringList lines{PatchWords::FirstLine};
    for (const QString &comment : comments)
        lines << QStringLiteral("# ") + EscapedText(comment);
    for (const PatchUnit &unit : patch.units) {
        static const char *const heads[] = {"unit ", "new unit ", "removed unit "};
        lines << QString();
        // Each line, after its note as a comment where it has one.
        const auto add = [&](const QString &note, const QString &line) {
            if (!note.isEmpty())
                lines << QStringLiteral("# ") + EscapedText(note);
            lines << line;
        };
        add(unit.note, QLatin1String(heads[unit.kind]) + unit.name);
        lines << QStringLiteral("sha256 %1 %2").arg(hashText(unit.before), hashText(unit.after));
        addDataLines(unit.data, lines);
        for (const PatchFieldEdit &edit : unit.fields)
            add(edit.note,
                QStringLiteral("%1: %2 -> %3").arg(edit.column->caption, edit.from, edit.to));
        for (const PatchBitEdit &edit : unit.bits)
            add(edit.note, bitText(edit.bit, edit.set));
        if (unit.size)
            add(unit.size->note,
                QStringLiteral("size: %1 -> %2").arg(unit.size->from).arg(unit.size->to));
        for (const PatchByteEdit &edit : unit.bytes)
            add(edit.note, byteEditLine(edit));
    }
    lines << QString() << PatchWords::LastLine;
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

UnitPatch Reversed(UnitPatch patch)
{
    for (PatchUnit &unit : patch.units) {
        // The data needs no change: the bytes one direction adds are those the other removes.
        if (unit.kind != PatchUnit::Changed)
            unit.kind = unit.kind == PatchUnit::Added ? PatchUnit::Removed : PatchUnit::Added;
        std::swap(unit.before, unit.after);
        for (PatchFieldEdit &edit : unit.fields)
            std::swap(edit.from, edit.to);
        for (PatchBitEdit &edit : unit.bits)
            edit.set = !edit.set;
        if (unit.size)
            std::swap(unit.size->from, unit.size->to);
        for (PatchByteEdit &edit : unit.bytes)
            std::swap(edit.from, edit.to);
    }
    return patch;
}
