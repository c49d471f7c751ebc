#include "batch/UnitMerge.h"

#include "batch/ReferenceUnits.h"
#include "batch/Unit.h"
#include "record/PrerequisiteFlags.h"
#include "record/Problems.h"
#include "record/QuotedText.h"
#include "record/SaveRules.h"

#include <QSet>

#include <algorithm>

QString QuotedModNames(const QStringList &names)
{
    QStringList quoted;
    for (const QString &name : names)
        quoted << QuotedText(name);
    if (quoted.size() <= 1)
        return quoted.value(0);
    const QString last = quoted.takeLast();
    return quoted.join(QLatin1String(", ")) + QStringLiteral(" and ") + last;
}

QString MergeConflict::values(const QStringList &names) const
{
    QStringList sides{QStringLiteral("the base %1").arg(base)};
    for (qsizetype i = 0; i < mods.size(); ++i)
        sides << QStringLiteral("%1 %2").arg(QuotedText(names.value(i)), mods[i]);
    return sides.join(QLatin1String(", "));
}

QString MergeConflict::sentence(const QStringList &names) const
{
    const QString of = what == MergeWords::Unit
                           ? QStringLiteral("%1 as a whole").arg(QuotedPath(unit))
                           : QStringLiteral("%1 of %2").arg(what, QuotedPath(unit));
    return QStringLiteral("%1: %2.").arg(of, values(names));
}

qsizetype MergeResult::openConflicts() const
{
    return std::count_if(conflicts.begin(), conflicts.end(), [](const MergeConflict &conflict) {
        return conflict.open();
    });
}

QString MergeResult::resolutionSummary() const
{
    QStringList parts{Counted(kept, "choice kept", "choices kept")};
    if (!reopened.isEmpty())
        parts << QStringLiteral("%1: %2").arg(
            Counted(reopened.size(), "conflict reopened", "conflicts reopened"),
            reopened.join(QLatin1String("; ")));
    if (unneeded > 0)
        parts << Counted(unneeded, "choice no longer needed", "choices no longer needed");
    return Sentence(parts.join(QLatin1String("; ")));
}

namespace {

// One part of a record that merges on its own: a field, a prerequisite bit, a byte no field
// shows, or the file's size.
struct Item
{
    enum Kind { Field, Bit, Byte, Size };
    Kind kind = Byte;
    const UnitColumn *column = nullptr;
    qsizetype first = 0, last = 0; // a field's or a byte's offsets
    unsigned bit = 0;

    QString what() const
    {
        switch (kind) {
        case Field:
            return column->caption;
        case Bit:
            return QStringLiteral("%1 %2").arg(QLatin1String(Prerequisites.caption),
                                               PatchBitName(bit));
        case Size:
            return MergeWords::Size;
        case Byte:
            break;
        }
        return QStringLiteral("byte %1").arg(first);
    }

    // The item's value in a file, as bytes that compare; empty for a byte the file lacks.
    QByteArray key(const QByteArray &file) const
    {
        switch (kind) {
        case Bit: {
            const FlagPlace place = PrerequisitePlace(bit);
            return QByteArray(
                1, char('0' + ((uchar(file[qsizetype(place.offset)]) >> place.bit) & 1u)));
        }
        case Size:
            return QByteArray::number(file.size());
        case Field:
        case Byte:
            break;
        }
        return file.mid(first, last - first + 1);
    }

    QString text(const QByteArray &file) const
    {
        switch (kind) {
        case Field:
            return ExportText(*column, RecordOfBytes(file));
        case Bit:
            return QStringLiteral("%1 %2").arg(QLatin1String(key(file) == "1" ? "with" : "without"),
                                               PatchBitName(bit));
        case Size:
            return QString::number(file.size());
        case Byte:
            break;
        }
        return PatchBytesText(key(file));
    }

    // Puts the value the source holds into merged, whose size is already the merged one.
    void take(const QByteArray &source, QByteArray &merged) const
    {
        if (kind == Bit) {
            const FlagPlace place = PrerequisitePlace(bit);
            const char mask = char(1u << place.bit);
            char &byte = merged[qsizetype(place.offset)];
            byte = char((byte & ~mask) | (source[qsizetype(place.offset)] & mask));
            return;
        }
        if (kind == Size)
            return;
        const QByteArray value = key(source);
        // A byte the source lacks below the merged size keeps the base's, or zero.
        if (!value.isEmpty() && first + value.size() <= merged.size())
            merged.replace(first, value.size(), value);
    }
};

// The record's items, in the window's order of the fields, then the bits, then the bytes.
const QList<Item> &recordItems()
{
    static const QList<Item> items = [] {
        QList<Item> all;
        for (const UnitColumn &column : UnitColumns()) {
            if (column.kind == ColumnKind::Prerequisites)
                continue;
            for (const ByteRange &range : RecordLayout()) {
                if (range.field == column.caption)
                    all.append(
                        {Item::Field, &column, qsizetype(range.first), qsizetype(range.last), 0});
            }
        }
        for (unsigned bit = 0; bit < PrerequisiteBitCount; ++bit)
            all.append({Item::Bit, nullptr, 0, 0, bit});
        for (const ByteRange &range : RecordLayout()) {
            if (!range.field.isEmpty() || range.mask != 0xFF)
                continue;
            for (qsizetype at = qsizetype(range.first); at <= qsizetype(range.last); ++at)
                all.append({Item::Byte, nullptr, at, at, 0});
        }
        all.append({Item::Size, nullptr, 0, 0, 0});
        return all;
    }();
    return items;
}

// One unit of the merge: the base's bytes and each mod's, none where the file is not there.
struct UnitSides
{
    QString name;
    const QByteArray *base = nullptr;
    QList<const QByteArray *> mods;
};

// Merges the units one at a time, keeping the conflicts, the choices used and each change's
// mods.
class Merger
{
public:
    Merger(const MergeSource &base, const QList<MergeSource> &mods, const MergeOptions &options)
        : base(base)
        , mods(mods)
        , options(options)
    {
        for (const MergeSource &mod : mods)
            result.names << mod.name;
        if (options.resolution) {
            for (const MergeChoice &choice : options.resolution->choices)
                choices.insert(choiceKey(choice.unit, choice.what), &choice);
        }
    }

    MergeResult run()
    {
        for (const UnitSides &unit : sides())
            merge(unit);
        result.unneeded = qsizetype(choices.size()) - qsizetype(used.size());
        result.patch = PatchFromTo(base.units, result.units);
        for (PatchUnit &unit : result.patch.units)
            annotate(unit);
        return std::move(result);
    }

private:
    const MergeSource &base;
    const QList<MergeSource> &mods;
    const MergeOptions &options;
    MergeResult result;
    QHash<QString, const MergeChoice *> choices;
    QSet<QString> used;
    QHash<QString, QHash<QString, QString>> notes; // by unit, then item: the mods that made it

    static QString choiceKey(const QString &unit, const QString &what)
    {
        return unit + QChar(0) + what;
    }

    // Every unit of the base or of a mod, in the order a file manager sorts names; a mod's unit
    // goes by the base's name for it.
    QList<UnitSides> sides() const
    {
        QStringList names;
        QHash<QString, qsizetype> at;
        QList<UnitSides> all;
        for (const NamedUnit &unit : base.units) {
            names << unit.name;
            at.insert(unit.name, all.size());
            all.append({unit.name, &unit.bytes, QList<const QByteArray *>(mods.size(), nullptr)});
        }
        const NameMatch match(names);
        for (qsizetype m = 0; m < mods.size(); ++m) {
            for (const NamedUnit &unit : mods[m].units) {
                QString name = match.find(unit.name);
                if (name.isEmpty())
                    name = unit.name;
                auto found = at.constFind(name);
                if (found == at.constEnd()) {
                    found = at.insert(name, all.size());
                    all.append({name, nullptr, QList<const QByteArray *>(mods.size(), nullptr)});
                }
                all[*found].mods[m] = &unit.bytes;
            }
        }
        std::stable_sort(all.begin(), all.end(), [](const UnitSides &a, const UnitSides &b) {
            return NaturalOrder(a.name, b.name) < 0;
        });
        return all;
    }

    // "from "tanks"", or "from "tanks" and "army"", then how a conflict was settled.
    QString note(const QList<qsizetype> &by, const MergeConflict *conflict) const
    {
        QStringList names;
        for (const qsizetype m : by)
            names << result.names[m];
        QString text = names.isEmpty() ? QStringLiteral("the base's value")
                                       : QStringLiteral("from %1").arg(QuotedModNames(names));
        if (conflict)
            text += QStringLiteral(", %1").arg(conflict->how);
        return text;
    }

    // Settles a conflict by the resolution's choice when its inputs are as they were, else by
    // the first preferred mod that changed it; the index of the side taken (-1 for the base),
    // or none while it stays open.
    std::optional<qsizetype>
    settle(MergeConflict &conflict, const QList<QByteArray> &keys, const QByteArray &baseKey)
    {
        const auto sideOf = [&](const QString &value) -> std::optional<qsizetype> {
            if (value == conflict.base)
                return -1;
            for (qsizetype m = 0; m < conflict.mods.size(); ++m) {
                if (conflict.mods[m] == value)
                    return m;
            }
            return std::nullopt;
        };
        const QString key = choiceKey(conflict.unit, conflict.what);
        if (const MergeChoice *choice = choices.value(key)) {
            used.insert(key);
            const QString changed = changeOf(*choice, conflict);
            if (!changed.isEmpty()) {
                result.reopened << QStringLiteral("%1 %2, %3")
                                       .arg(QuotedPath(conflict.unit), conflict.what, changed);
            } else if (choice->take != MergeWords::Open) {
                if (const auto side = sideOf(choice->take)) {
                    ++result.kept;
                    conflict.chosen = choice->take;
                    conflict.how = QStringLiteral("chosen in %1").arg(options.resolutionName);
                    return side;
                }
                result.reopened << QStringLiteral("%1 %2, the choice %3 is none of its values")
                                       .arg(QuotedPath(conflict.unit),
                                            conflict.what,
                                            QuotedText(choice->take));
            }
        }
        for (const QString &preferred : options.prefer) {
            const qsizetype m = result.names.indexOf(preferred);
            if (m >= 0 && keys[m] != baseKey) {
                conflict.chosen = conflict.mods[m];
                conflict.how = QStringLiteral("preferred %1").arg(QuotedText(preferred));
                return m;
            }
        }
        return std::nullopt;
    }

    // What changed since the choice was made, as the end of a sentence; empty for nothing.
    QString changeOf(const MergeChoice &choice, const MergeConflict &conflict) const
    {
        if (choice.base != conflict.base)
            return QStringLiteral("the base now holds %1").arg(conflict.base);
        QHash<QString, QString> was;
        for (const auto &[name, value] : choice.mods)
            was.insert(name, value);
        for (qsizetype m = 0; m < conflict.mods.size(); ++m) {
            const QString &name = result.names[m];
            const auto found = was.constFind(name);
            if (found == was.constEnd())
                return QStringLiteral("%1 is new to the merge").arg(QuotedText(name));
            if (*found != conflict.mods[m])
                return QStringLiteral("%1 now sets %2").arg(QuotedText(name), conflict.mods[m]);
        }
        for (const auto &[name, value] : choice.mods) {
            if (!result.names.contains(name))
                return QStringLiteral("%1 is no longer merged").arg(QuotedText(name));
        }
        return QString();
    }

    void merge(const UnitSides &unit)
    {
        if (!unit.base) {
            mergeAdded(unit);
            return;
        }
        QList<qsizetype> removers, editors;
        for (qsizetype m = 0; m < unit.mods.size(); ++m) {
            if (!unit.mods[m])
                removers << m;
            else if (*unit.mods[m] != *unit.base)
                editors << m;
        }
        if (removers.isEmpty() && editors.isEmpty()) {
            result.units.append({unit.name, *unit.base});
            return;
        }
        bool removed = editors.isEmpty();
        if (!removers.isEmpty() && !editors.isEmpty()) {
            MergeConflict conflict{
                unit.name, MergeWords::Unit, nullptr, MergeWords::Kept, {}, {}, {}};
            QList<QByteArray> keys;
            for (qsizetype m = 0; m < unit.mods.size(); ++m) {
                conflict.mods << (unit.mods[m] ? MergeWords::Kept : MergeWords::Removed);
                // A mod that changed the unit keeps it as a change of its own, which a
                // preference for it takes.
                keys << (!unit.mods[m] ? "removed" : editors.contains(m) ? "changed" : "kept");
            }
            const auto side = settle(conflict, keys, QByteArrayLiteral("kept"));
            removed = side && *side >= 0 && !unit.mods[*side];
            result.conflicts.append(conflict);
            if (removed) {
                notes[unit.name].insert(MergeWords::Unit, note(removers, &result.conflicts.last()));
                return;
            }
        }
        if (removed) {
            notes[unit.name].insert(MergeWords::Unit, note(removers, nullptr));
            return;
        }
        mergeFields(unit, editors);
    }

    void mergeAdded(const UnitSides &unit)
    {
        QList<qsizetype> adders;
        QSet<QByteArray> distinct;
        for (qsizetype m = 0; m < unit.mods.size(); ++m) {
            if (unit.mods[m]) {
                adders << m;
                distinct.insert(*unit.mods[m]);
            }
        }
        if (distinct.size() == 1) {
            result.units.append({unit.name, *unit.mods[adders.first()]});
            notes[unit.name].insert(MergeWords::Unit, note(adders, nullptr));
            return;
        }
        MergeConflict conflict{
            unit.name, MergeWords::Unit, nullptr, QString(PatchWords::NoBytes), {}, {}, {}};
        QList<QByteArray> keys;
        for (qsizetype m = 0; m < unit.mods.size(); ++m) {
            keys << (unit.mods[m] ? Sha256(*unit.mods[m]) : QByteArray());
            conflict.mods << (unit.mods[m] ? QStringLiteral("sha256 ")
                                                 + QString::fromLatin1(keys.last().toHex())
                                           : QString(PatchWords::NoBytes));
        }
        const auto side = settle(conflict, keys, QByteArray());
        result.conflicts.append(conflict);
        if (side && *side >= 0) {
            result.units.append({unit.name, *unit.mods[*side]});
            QList<qsizetype> by;
            for (const qsizetype m : adders) {
                if (keys[m] == keys[*side])
                    by << m;
            }
            notes[unit.name].insert(MergeWords::Unit, note(by, &result.conflicts.last()));
        }
    }

    // One item of a unit: the side it takes (-1 for the base) from the one value the mods that
    // changed it agree on, or from how its conflict was settled; none for no change or a
    // conflict left open. Notes the mods that made the change.
    std::optional<qsizetype> mergeItem(const QString &name,
                                       const Item &item,
                                       const QByteArray &from,
                                       const QList<const QByteArray *> &sides)
    {
        const QByteArray baseKey = item.key(from);
        QList<QByteArray> keys;
        QSet<QByteArray> changed;
        for (const QByteArray *side : sides) {
            keys << item.key(*side);
            if (keys.last() != baseKey)
                changed.insert(keys.last());
        }
        if (changed.isEmpty())
            return std::nullopt;
        std::optional<qsizetype> side;
        const MergeConflict *settled = nullptr;
        if (changed.size() == 1) {
            side = std::find_if(keys.begin(),
                                keys.end(),
                                [&](const QByteArray &key) { return key != baseKey; })
                   - keys.begin();
        } else {
            MergeConflict conflict{name, item.what(), item.column, item.text(from), {}, {}, {}};
            for (const QByteArray *mod : sides)
                conflict.mods << item.text(*mod);
            side = settle(conflict, keys, baseKey);
            result.conflicts.append(conflict);
            settled = &result.conflicts.last();
        }
        if (!side)
            return std::nullopt;
        QList<qsizetype> by;
        for (qsizetype m = 0; m < sides.size(); ++m) {
            if (*side >= 0 && keys[m] == keys[*side])
                by << m;
        }
        notes[name].insert(item.what(), note(by, settled));
        return side;
    }

    // The items of a unit that stays: each taken from the one value the mods that changed it
    // agree on, else a conflict.
    void mergeFields(const UnitSides &unit, const QList<qsizetype> &editors)
    {
        const QByteArray &from = *unit.base;
        qsizetype longest = from.size();
        for (const qsizetype m : editors)
            longest = std::max(longest, unit.mods[m]->size());
        QList<Item> items = recordItems();
        for (qsizetype at = UnitRecordSize; at < longest; ++at)
            items.append({Item::Byte, nullptr, at, at, 0});
        // The mods that left the unit as it was hold the base's value of every item.
        QList<const QByteArray *> sides(unit.mods.size(), unit.base);
        for (const qsizetype m : editors)
            sides[m] = unit.mods[m];

        QList<std::pair<const Item *, qsizetype>> taken; // each item and the mod it comes from
        for (const Item &item : items) {
            if (const std::optional<qsizetype> side = mergeItem(unit.name, item, from, sides);
                side && *side >= 0)
                taken.append({&item, *side});
        }
        QByteArray merged = from;
        for (const auto &[item, m] : taken) {
            if (item->kind == Item::Size)
                merged.resize(sides[m]->size(), '\0');
        }
        for (const auto &[item, m] : taken)
            item->take(*sides[m], merged);
        result.units.append({unit.name, merged});
    }

    // Each line of the merged patch with the mods that made its change, or how its conflict was
    // settled.
    void annotate(PatchUnit &unit) const
    {
        const QHash<QString, QString> of = notes.value(unit.name);
        if (unit.kind != PatchUnit::Changed) {
            unit.note = of.value(MergeWords::Unit);
            return;
        }
        for (PatchFieldEdit &edit : unit.fields)
            edit.note = of.value(edit.column->caption);
        for (PatchBitEdit &edit : unit.bits)
            edit.note = of.value(Item{Item::Bit, nullptr, 0, 0, edit.bit}.what());
        if (unit.size)
            unit.size->note = of.value(MergeWords::Size);
        for (PatchByteEdit &edit : unit.bytes) {
            QStringList all;
            const qsizetype n = std::max(edit.from.size(), edit.to.size());
            for (qsizetype at = edit.offset; at < edit.offset + n; ++at) {
                const QString text = of.value(QStringLiteral("byte %1").arg(at));
                if (!text.isEmpty() && !all.contains(text))
                    all << text;
            }
            edit.note = all.join(QLatin1String("; "));
        }
    }
};

} // namespace

MergeResult
MergeMods(const MergeSource &base, const QList<MergeSource> &mods, const MergeOptions &options)
{
    return Merger(base, mods, options).run();
}
