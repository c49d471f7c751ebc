/*
 * Turns the fields of a unit record into text and back, driven by one table of columns.
 * ExportText, ShownText and StoreText switch on a column's kind to choose the number box, list,
 * flags or icon word to work on. ChangedFields, FieldChanged and Rebased tell an edited field by
 * its exported text, so bytes that no column shows do not count as a change. Rebased also feeds
 * that text to StoreText, so a new kind or spelling has to be handled in both directions.
 * RecordLayout derives its byte ranges from the same table.
 */
#include "batch/UnitColumns.h"

#include "record/IconCode.h"
#include "record/PrerequisiteFlags.h"
#include "record/QuotedText.h"
#include "record/RecordError.h"
#include "record/UnitFields.h"
#include "record/UnitRecord.h"

#include <algorithm>
#include <optional>

namespace {

// The entry's name, or the stored word after unnamed where no entry names it.
// The entry that names the stored word; where none does, the word as export writes it (a plain
// number) or as show prints it.
QString entryText(const ListField &list, const UnitRecordBytes &record, bool shown)
{
    const std::uint16_t word = GetRecordWord(record, list.field.offset);
    if (const std::optional<std::size_t> entry = list.EntryForWord(word))
        return QLatin1String(list.entries[*entry]);
    return shown ? UnnamedValueText(word) : QString::number(word);
}

// A whole number of 0 to max written in decimal digits alone, or nullopt.
std::optional<unsigned> plainNumber(const QString &text, unsigned max)
{
    // Ten digits at most, so the conversion below cannot overflow: 9999999999 fits in 64 bits and
    // is then refused by the comparison with max. Leading zeros pass, so "007" is 7.
    if (text.isEmpty() || text.size() > 10)
        return std::nullopt;
    // Checked by hand because toULongLong is more lenient, for instance about spaces around the
    // number.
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
    // One arg call with all three texts fills the places in a single pass, so a "%3" typed in the
    // cell stays as typed.
    throw RecordError(QStringLiteral("\"%1\" cannot be %2; it takes %3.")
                          .arg(column.caption, QuotedText(text), takes));
}

QString entryNames(const ListField &list)
{
    QStringList names;
    for (std::size_t i = 0; i < list.count; ++i)
        names << QLatin1String(list.entries[i]);
    return names.join(QLatin1String(", "));
}

void storeListText(const UnitColumn &column, const QString &text, UnitRecordBytes &record)
{
    const ListField &list = *column.list;
    // Names are compared exactly, case included, and before numbers, so an entry spelled in digits
    // would win over the stored word of that number.
    for (std::size_t i = 0; i < list.count; ++i) {
        if (text == QLatin1String(list.entries[i])) {
            PutRecordWord(record, list.WordForEntry(i), list.field.offset);
            return;
        }
    }
    // Any 16-bit word is accepted, whether or not an entry stands for it; this lets a word that
    // export wrote as a number come back unchanged.
    if (const std::optional<unsigned> word = plainNumber(text, 0xFFFF)) {
        PutRecordWord(record, std::uint16_t(*word), list.field.offset);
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
    // An empty piece, as after a trailing ";", is looked up like any other name. The first unknown
    // name throws, and since only the local marks were filled, no record is half changed.
    for (const QString &name : SplitPrerequisiteNames(text)) {
        const char *const *names = Prerequisites.names;
        const char *const *end = names + Prerequisites.count;
        const auto found
            = std::find_if(names, end, [&](const char *n) { return name == QLatin1String(n); });
        if (found == end) {
            QStringList all;
            for (const char *const *n = names; n != end; ++n)
                all << QLatin1String(*n);
            throw RecordError(
                QStringLiteral("\"%1\" has no structure named %2; the names are %3, with "
                               "\";\" between them.")
                    .arg(QLatin1String(Prerequisites.caption),
                         QuotedText(name),
                         all.join(QLatin1String(", "))));
        }
        // The position in the name table is the flag's index in the marks; a name given twice just
        // sets the same mark again.
        marks[std::size_t(found - names)] = true;
    }
    return marks;
}

void storeIconText(const UnitColumn &column, const QString &text, UnitRecordBytes &record)
{
    // The prefix keeps two meanings of a number apart: "code 12" stores the word 12 itself, while
    // "12" stores the code of picture 12. A bad number after the prefix, such as "code 70000", is
    // not tried as a picture but falls through to the refusal.
    if (text.startsWith(QLatin1String("code "))) {
        if (const std::optional<unsigned> code = plainNumber(text.mid(5), 0xFFFF)) {
            PutRecordWord(record, std::uint16_t(*code), Field::IconCode.offset);
            return;
        }
    } else if (const std::optional<unsigned> picture = plainNumber(text, IconPictureCount)) {
        // plainNumber has no lower limit, so 0 gets this far and is turned away here.
        if (*picture >= 1) {
            PutRecordWord(record, IconCodeForPicture(int(*picture)), Field::IconCode.offset);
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
    // Built on the first call and kept until the program ends, so the pointers FindColumn returns
    // stay valid. The order of the appends is the order of the columns for every caller.
    static const QList<UnitColumn> columns = [] {
        QList<UnitColumn> all;
        // The index ties the column to its box; ExportText, StoreText and columnRanges all find
        // the field through it.
        for (std::size_t i = 0; i < NumberBoxes.size(); ++i)
            all.append({QLatin1String(NumberBoxes[i].caption), ColumnKind::Number, i});
        for (const ListField *list : {&CommandList, &ProjectileList})
            all.append({QLatin1String(list->caption), ColumnKind::List, 0, list});
        all.append({QLatin1String(MovementList.caption), ColumnKind::Movement, 0, &MovementList});
        all.append({QLatin1String(Prerequisites.caption), ColumnKind::Prerequisites});
        all.append({QLatin1String(IconCaption), ColumnKind::Icon});
        return all;
    }();
    return columns;
}

const UnitColumn *FindColumn(const QString &caption)
{
    for (const UnitColumn &column : UnitColumns()) {
        if (column.caption == caption)
            return &column;
    }
    return nullptr;
}

QStringList PrerequisiteList(const UnitRecordBytes &record)
{
    const PrerequisiteMarks marks = ShowPrerequisites(record);
    QStringList names;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        if (marks[i])
            names << QLatin1String(Prerequisites.names[i]);
    }
    return names;
}

QString ExportText(const UnitColumn &column, const UnitRecordBytes &record)
{
    switch (column.kind) {
    case ColumnKind::Number:
        return QString::number(GetRecordField(record, NumberBoxes[column.box].field));
    case ColumnKind::List:
    case ColumnKind::Movement:
        return entryText(*column.list, record, false);
    case ColumnKind::Prerequisites:
        return JoinPrerequisiteNames(PrerequisiteList(record));
    case ColumnKind::Icon: {
        const std::uint16_t word = GetRecordWord(record, Field::IconCode.offset);
        // Only a word in the range of picture codes becomes a bare number; any other keeps the
        // "code " prefix, or storeIconText would read it back as a picture.
        if (word >= FirstIconCode && word <= LastIconCode)
            return QString::number(word - IconCodeBias);
        return QStringLiteral("code %1").arg(word);
    }
    }
    return QString();
}

QString ShownText(const UnitColumn &column, const UnitRecordBytes &record)
{
    switch (column.kind) {
    case ColumnKind::List:
    case ColumnKind::Movement:
        return entryText(*column.list, record, true);
    case ColumnKind::Prerequisites:
        return PrerequisiteList(record).join(QLatin1String(", "));
    case ColumnKind::Icon: {
        const std::uint16_t word = GetRecordWord(record, Field::IconCode.offset);
        const IconPreview preview = PictureForIconCode(word);
        if (!preview.enabled)
            return QStringLiteral("none (code %1)").arg(word);
        return QStringLiteral("picture %1 (code %2)").arg(preview.picture).arg(word);
    }
    case ColumnKind::Number:
        break;
    }
    return ExportText(column, record);
}

void StoreText(const UnitColumn &column, const QString &text, UnitRecordBytes &record)
{
    switch (column.kind) {
    case ColumnKind::Number:
        // BoxValue runs before the put, so a text it throws on leaves the record as it was.
        PutRecordField(record, NumberBoxes[column.box].field, BoxValue(column.box, text));
        return;
    case ColumnKind::List:
    case ColumnKind::Movement:
        storeListText(column, text, record);
        return;
    case ColumnKind::Prerequisites:
        // The cell is the whole set: a structure it does not name is cleared, and an empty cell
        // clears them all. ChangePrerequisites is the way to change some and keep the rest.
        CollectPrerequisites(namedFlags(text), record);
        return;
    case ColumnKind::Icon:
        storeIconText(column, text, record);
        return;
    }
}

void ChangePrerequisites(const QString &names, bool add, UnitRecordBytes &record)
{
    // The names are resolved before anything is written, so an unknown one leaves the record
    // untouched. With A and B held and "B;C" named, adding gives A, B and C, and removing leaves
    // A.
    const PrerequisiteMarks named = namedFlags(names);
    PrerequisiteMarks marks = ShowPrerequisites(record);
    for (std::size_t i = 0; i < marks.size(); ++i) {
        if (named[i])
            marks[i] = add;
    }
    CollectPrerequisites(marks, record);
}

namespace {

// Each column's place in the record, in order of offset.
QList<ByteRange> columnRanges()
{
    QList<ByteRange> fields;
    for (const UnitColumn &column : UnitColumns()) {
        RecordField first{};
        RecordField last{};
        switch (column.kind) {
        case ColumnKind::Number:
            first = last = NumberBoxes[column.box].field;
            break;
        case ColumnKind::List:
        case ColumnKind::Movement:
            first = last = column.list->field;
            break;
        case ColumnKind::Prerequisites:
            // The flags lie in two fields but form one column, so the range runs from the start of
            // the high one to the end of the low one. This relies on the high one coming first in
            // the record.
            first = Field::PrerequisitesHigh;
            last = Field::PrerequisitesLow;
            break;
        case ColumnKind::Icon:
            first = last = Field::IconCode;
            break;
        }
        // end() is one past the field, while a ByteRange includes its last byte: a two-byte field
        // at offset 40 covers 40 to 41.
        fields.append({first.offset, last.end() - 1, column.caption, 0xFF});
    }
    // Columns come in window order, but RecordLayout finds the gaps by walking upwards through the
    // offsets.
    std::sort(fields.begin(), fields.end(), [](const ByteRange &a, const ByteRange &b) {
        return a.first < b.first;
    });
    return fields;
}

} // namespace

const QList<ByteRange> &RecordLayout()
{
    static const QList<ByteRange> layout = [] {
        QList<ByteRange> all;
        std::size_t next = 0;
        for (const ByteRange &field : columnRanges()) {
            // next is the first byte not yet covered. If a field ended at 9 and the following one
            // starts at 12, next is 10 and the opaque run is 10 to 11. A field at byte 0 adds no
            // run, so the subtraction cannot wrap.
            if (field.first > next)
                all.append({next, field.first - 1, QString(), 0xFF});
            all.append(field);
            if (field.first == Field::PrerequisitesHigh.offset) {
                // Flags 16 to 18 take the low bits of the first byte; no flag the rest.
                all.append({field.first, field.first, QString(), std::uint8_t(~HighByteFlagMask)});
            }
            // Taken from the field, not from the range added last: the extra range for the shared
            // byte lies inside the field and must not move the position back.
            next = field.last + 1;
        }
        if (next < UnitRecordSize)
            all.append({next, UnitRecordSize - 1, QString(), 0xFF});
        return all;
    }();
    return layout;
}

QStringList Captions()
{
    QStringList all;
    for (const UnitColumn &column : UnitColumns())
        all << column.caption;
    return all;
}

QStringList ChangedFields(const UnitRecordBytes &before, const UnitRecordBytes &after)
{
    QStringList changes;
    for (const UnitColumn &column : UnitColumns()) {
        const QString old = ExportText(column, before);
        const QString now = ExportText(column, after);
        if (old != now)
            changes << QStringLiteral("%1: %2 -> %3").arg(column.caption, old, now);
    }
    return changes;
}

UnitRecordBytes
Rebased(const UnitRecordBytes &edited, const UnitRecordBytes &was, const UnitRecordBytes &now)
{
    // Besides saving work, this keeps edited whole, bytes outside the columns included; the path
    // below takes those from now.
    if (was == now)
        return edited;
    // Starting from now keeps what changed there in fields that were not edited. A number that was
    // 5 and is now 6 stays 6 if edited still has 5, but becomes 8 if edited has 8. The
    // prerequisites count as one field, so an edited set replaces the whole set in now.
    UnitRecordBytes record = now;
    for (const UnitColumn &column : UnitColumns()) {
        const QString text = ExportText(column, edited);
        if (text != ExportText(column, was))
            StoreText(column, text, record); // what export writes, the field takes back
    }
    return record;
}

QString JoinPrerequisiteNames(const QStringList &names)
{
    return names.join(QLatin1Char(';'));
}

QStringList SplitPrerequisiteNames(const QString &text)
{
    // Splitting an empty text would give one empty name, which namedFlags would refuse; a blank
    // cell has to mean no names.
    if (text.trimmed().isEmpty())
        return {};
    QStringList names = text.split(QLatin1Char(';'));
    for (QString &name : names)
        name = name.trimmed();
    return names;
}

bool FieldChanged(const UnitColumn &column,
                  const UnitRecordBytes &before,
                  const UnitRecordBytes &after)
{
    return ExportText(column, before) != ExportText(column, after);
}
