/*
 * Translates between the words stored in a unit record and the text that users read and type, one
 * column at a time. The column's kind selects the route in ExportText, ShownText and StoreText. No
 * function here is handed a record: they read and write by field or offset through the record
 * functions, so the intended record must be the current one before a call. StoreText understands
 * the forms ExportText writes, while ShownText adds wording that StoreText does not parse.
 */
#include "cli/UnitColumns.h"

#include "record/IconCode.h"
#include "record/PrerequisiteFlags.h"
#include "record/RecordError.h"
#include "record/UnitFields.h"
#include "record/UnitRecord.h"

#include <algorithm>
#include <optional>

namespace {

// A view of one table of entry names and the field that stores the choice. It does not own the
// table, which must outlive it.
struct ListField
{
    RecordField field;
    const char *const *entries;
    std::size_t count;
    bool noneFirst; // entry 0 is "None", stored as NoneSentinel; entry k stands for k - 1
};

// A column that is neither Movement nor the command list falls through to the projectile list, so
// a further List column needs a branch of its own here.
ListField listFor(const UnitColumn &column)
{
    if (column.kind == ColumnKind::Movement)
        return {Field::MovementType, MovementChoices.data(), MovementChoices.size(), false};
    if (column.caption == QLatin1String(CommandCaption))
        return {Field::DefaultAiCommand, CommandEntries.data(), CommandEntries.size(), true};
    return {Field::ProjectileType, ProjectileEntries.data(), ProjectileEntries.size(), true};
}

// The entry that names the stored word, if any.
std::optional<std::size_t> entryFor(const ListField &list, std::uint16_t word)
{
    if (list.noneFirst) {
        if (word == NoneSentinel)
            return 0;
        // Widened before the addition, so word 65535 gives 65536 and cannot wrap round to entry 0.
        // Word 2 gives entry 3, if the list is that long.
        if (std::size_t(word) + 1 < list.count)
            return std::size_t(word) + 1;
        return std::nullopt;
    }
    if (word < list.count)
        return word;
    return std::nullopt;
}

// The entry's name, or the stored word after unnamed where no entry names it.
QString entryText(const UnitColumn &column, const QString &unnamed)
{
    const ListField list = listFor(column);
    const std::uint16_t word = GetRecordWord(list.field.offset);
    if (const std::optional<std::size_t> entry = entryFor(list, word))
        return QLatin1String(list.entries[*entry]);
    // With an empty prefix this is a bare number, which storeListText reads back as the same
    // stored word.
    return unnamed + QString::number(word);
}

// The inverse of entryFor: entry 3 is stored as 2 in a list with None first, and as 3 in one
// without.
std::uint16_t wordFor(const ListField &list, std::size_t entry)
{
    if (!list.noneFirst)
        return std::uint16_t(entry);
    return entry == 0 ? NoneSentinel : std::uint16_t(entry - 1);
}

// A whole number of 0 to max written in decimal digits alone, or nullopt.
std::optional<unsigned> plainNumber(const QString &text, unsigned max)
{
    // Ten digits at most keep toULongLong from overflowing; 9999999999 still fits there and is
    // then refused by max.
    if (text.isEmpty() || text.size() > 10)
        return std::nullopt;
    // Turns away a plus sign and surrounding spaces, which toULongLong would accept. Leading zeros
    // pass, so "007" is 7.
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    const qulonglong value = text.toULongLong();
    if (value > max)
        return std::nullopt;
    return unsigned(value);
}

[[noreturn]] void refuse(const UnitColumn &column, const QString &text, const QString &takes)
{
    throw RecordError(
        QStringLiteral("\"%1\" cannot be \"%2\"; it takes %3.").arg(column.caption, text, takes));
}

QString entryNames(const ListField &list)
{
    QStringList names;
    for (std::size_t i = 0; i < list.count; ++i)
        names << QLatin1String(list.entries[i]);
    return names.join(QLatin1String(", "));
}

void storeListText(const UnitColumn &column, const QString &text)
{
    const ListField list = listFor(column);
    // Names are tried before numbers and must match exactly, case included.
    for (std::size_t i = 0; i < list.count; ++i) {
        if (text == QLatin1String(list.entries[i])) {
            PutRecordWord(wordFor(list, i), list.field.offset);
            return;
        }
    }
    // A number is the stored word itself, not a position in the list: where None comes first, "0"
    // stores 0, the word that entry 1 stands for.
    if (const std::optional<unsigned> word = plainNumber(text, 0xFFFF)) {
        PutRecordWord(std::uint16_t(*word), list.field.offset);
        return;
    }
    refuse(column,
           text,
           QStringLiteral("an entry as the list spells it (%1) or a stored number from 0 to 65535")
               .arg(entryNames(list)));
}

// The flags named in text, ";" between names; an empty text names none.
PrerequisiteMarks namedFlags(const QString &text)
{
    PrerequisiteMarks marks{};
    if (text.trimmed().isEmpty())
        return marks;
    // The split keeps empty parts, so a trailing ";" yields an empty name that is looked up like
    // the rest. A repeated name only sets the same mark again.
    for (const QString &part : text.split(QLatin1Char(';'))) {
        const QString name = part.trimmed();
        const auto found = std::find_if(PrerequisiteNames.begin(),
                                        PrerequisiteNames.end(),
                                        [&](const char *n) { return name == QLatin1String(n); });
        if (found == PrerequisiteNames.end()) {
            QStringList all;
            for (const char *n : PrerequisiteNames)
                all << QLatin1String(n);
            throw RecordError(
                QStringLiteral("\"%1\" has no structure named \"%2\"; the names are %3, with "
                               "\";\" between them.")
                    .arg(QLatin1String(PrerequisitesCaption), name, all.join(QLatin1String(", "))));
        }
        // A name's position in PrerequisiteNames is also its index in the marks.
        marks[std::size_t(found - PrerequisiteNames.begin())] = true;
    }
    return marks;
}

void storeIconText(const UnitColumn &column, const QString &text)
{
    if (text.startsWith(QLatin1String("code "))) {
        // Skips the five characters of "code ", so "code 300" stores 300 as it is, whether or not
        // that word has a picture.
        if (const std::optional<unsigned> code = plainNumber(text.mid(5), 0xFFFF)) {
            PutRecordWord(std::uint16_t(*code), Field::IconCode.offset);
            return;
        }
    } else if (const std::optional<unsigned> picture = plainNumber(text, IconPictureCount)) {
        // plainNumber bounds only the top of the range, so 0 is stopped here and goes on to
        // refuse.
        if (*picture >= 1) {
            PutRecordWord(IconCodeForPicture(int(*picture)), Field::IconCode.offset);
            return;
        }
    }
    refuse(column,
           text,
           QStringLiteral("a picture from 1 to 48, or \"code N\" with a stored number from 0 "
                          "to 65535"));
}

} // namespace

const QList<UnitColumn> &UnitColumns()
{
    // Built on the first call and kept for the rest of the run, so the pointers FindColumn gives
    // out stay valid. The order of the appends is the order in which Captions and ChangedFields
    // list the fields.
    static const QList<UnitColumn> columns = [] {
        QList<UnitColumn> all;
        // The index goes into the column's box, by which ExportText and StoreText find the
        // number's field again.
        for (std::size_t i = 0; i < NumberBoxes.size(); ++i)
            all.append({QLatin1String(NumberBoxes[i].caption), ColumnKind::Number, i});
        all.append({QLatin1String(CommandCaption), ColumnKind::List});
        all.append({QLatin1String(ProjectileCaption), ColumnKind::List});
        all.append({QLatin1String(MovementCaption), ColumnKind::Movement});
        all.append({QLatin1String(PrerequisitesCaption), ColumnKind::Prerequisites});
        all.append({QLatin1String(IconCaption), ColumnKind::Icon});
        return all;
    }();
    return columns;
}

// Matches the caption exactly, case included, and gives nullptr when no column has it.
const UnitColumn *FindColumn(const QString &caption)
{
    for (const UnitColumn &column : UnitColumns()) {
        if (column.caption == caption)
            return &column;
    }
    return nullptr;
}

QStringList PrerequisiteList()
{
    const PrerequisiteMarks marks = ShowPrerequisites();
    QStringList names;
    // Walking the marks puts the names in flag order, whatever order they were typed in.
    for (std::size_t i = 0; i < marks.size(); ++i) {
        if (marks[i])
            names << QLatin1String(PrerequisiteNames[i]);
    }
    return names;
}

QString ExportText(const UnitColumn &column)
{
    switch (column.kind) {
    case ColumnKind::Number:
        return QString::number(GetRecordField(NumberBoxes[column.box].field));
    case ColumnKind::List:
    case ColumnKind::Movement:
        return entryText(column, QString());
    case ColumnKind::Prerequisites:
        return PrerequisiteList().join(QLatin1Char(';'));
    case ColumnKind::Icon: {
        const std::uint16_t word = GetRecordWord(Field::IconCode.offset);
        // Codes from FirstIconCode to LastIconCode become a picture number, the word less
        // IconCodeBias. Any other word is kept as "code N", so the export loses nothing.
        if (word >= FirstIconCode && word <= LastIconCode)
            return QString::number(word - IconCodeBias);
        return QStringLiteral("code %1").arg(word);
    }
    }
    return QString();
}

// Differs from ExportText in its wording for people: an unnamed word 9 reads "value 9" here and
// "9" there. Numbers read the same in both.
QString ShownText(const UnitColumn &column)
{
    switch (column.kind) {
    case ColumnKind::List:
    case ColumnKind::Movement:
        return entryText(column, QStringLiteral("value "));
    case ColumnKind::Prerequisites:
        return PrerequisiteList().join(QLatin1String(", "));
    case ColumnKind::Icon: {
        const std::uint16_t word = GetRecordWord(Field::IconCode.offset);
        const IconPreview preview = PictureForIconCode(word);
        if (!preview.enabled)
            return QStringLiteral("none (code %1)").arg(word);
        return QStringLiteral("picture %1 (code %2)").arg(preview.picture).arg(word);
    }
    case ColumnKind::Number:
        break;
    }
    return ExportText(column);
}

void StoreText(const UnitColumn &column, const QString &text)
{
    switch (column.kind) {
    case ColumnKind::Number:
        PutRecordField(NumberBoxes[column.box].field, BoxValue(column.box, text));
        return;
    case ColumnKind::List:
    case ColumnKind::Movement:
        storeListText(column, text);
        return;
    case ColumnKind::Prerequisites:
        // namedFlags runs first, so an unknown name throws before the record is touched. The text
        // stands for the whole set: a flag it leaves out is passed as not set.
        CollectPrerequisites(namedFlags(text));
        return;
    case ColumnKind::Icon:
        storeIconText(column, text);
        return;
    }
}

void ChangePrerequisites(const QString &names, bool add)
{
    // The names are parsed before the marks are read, so a wrong name throws with the record
    // unchanged.
    const PrerequisiteMarks named = namedFlags(names);
    PrerequisiteMarks marks = ShowPrerequisites();
    for (std::size_t i = 0; i < marks.size(); ++i) {
        // Marks that are not named keep their present value; adding one already set, or removing
        // one already clear, alters nothing.
        if (named[i])
            marks[i] = add;
    }
    CollectPrerequisites(marks);
}
