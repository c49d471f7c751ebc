#include "batch/UnitColumns.h"
#include "batch/UnitPatch.h"
#include "record/PrerequisiteFlags.h"
#include "record/Problems.h"
#include "record/QuotedText.h"
#include "record/RecordError.h"
#include "record/UnitRecord.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

using PatchWords::Arrow;
using PatchWords::FirstLine;
using PatchWords::LastLine;
using PatchWords::NoBytes;

// Whether the record's byte at offset belongs to no field at all.
bool opaqueRecordByte(qsizetype offset)
{
    // The first range that covers the offset decides: the byte counts as opaque when that range
    // names no field and its mask takes in all eight bits. An offset no range covers gives false.
    for (const ByteRange &range : RecordLayout()) {
        if (qsizetype(range.first) <= offset && offset <= qsizetype(range.last))
            return range.field.isEmpty() && range.mask == 0xFF;
    }
    return false;
}

} // namespace

// Gives the first reason a name cannot be used, or an empty string when it can. An empty name gets
// through to the ending check and fails there, and a bare ".wsa" is caught by the leading dot.
QString UnitNameProblem(const QString &name)
{
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return QStringLiteral("it names a folder; a unit is named by its file name alone");
    if (name.contains(QLatin1Char(':')))
        return QStringLiteral("it holds \":\", which names a drive or a stream on Windows");
    if (name.startsWith(QLatin1Char('.')))
        return QStringLiteral("it starts with \".\", which names a hidden file or a folder");
    if (EscapedText(name) != name)
        return QStringLiteral("it holds a control or direction character");
    if (name.trimmed() != name)
        return QStringLiteral("it starts or ends with a space");
    if (!name.endsWith(QLatin1String(".wsa"), Qt::CaseInsensitive))
        return QStringLiteral("a unit file's name ends in \".wsa\"");
    return QString();
}

QStringList TextFileLines(const QByteArray &text, const QString &shownPath, const QString &what)
{
    if (text.contains('\0'))
        throw RecordError(
            QStringLiteral("%1 cannot be read: it is a binary file, not %2.").arg(shownPath, what));
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString all = decode(text);
    if (decode.hasError())
        throw RecordError(shownPath + QStringLiteral(" cannot be read: it is not UTF-8 text."));
    QStringList lines = all.split(QLatin1Char('\n'));
    // The text after the last line break is empty in a file written whole.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1); // a file that passed through a Windows editor
    }
    return lines;
}

namespace {

// The reader: one line at a time, into the unit it belongs to, each problem kept with its line.
class PatchReader
{
public:
    PatchReader(const QString &shownPath)
        : shownPath(shownPath)
    {
    }

    UnitPatch read(const QByteArray &text);

private:
    // A reference, not a copy, so the reader must not outlive the string it was made with.
    const QString &shownPath;
    Problems problems;
    UnitPatch patch;
    // Points into patch.units, so it holds only until the next append; startUnit sets it anew
    // right after appending, and finishUnit clears it.
    PatchUnit *unit = nullptr;     // the one whose lines follow
    QHash<QString, int> unitLines; // each unit's first line, by name
    // Counted from 1 and read by problem(), so it has to be set before a problem is reported.
    int line = 0;
    bool ended = false;

    void problem(const QString &what)
    {
        problems.add(QStringLiteral("%1 line %2: %3").arg(shownPath).arg(line).arg(Sentence(what)));
    }
    void readLine(const QString &text);
    void startUnit(PatchUnit::Kind kind, const QString &name);
    void readHashes(const QString &text);
    void readData(const QString &text);
    void readChange(const QString &text);
    void readField(const UnitColumn &column, const QString &value);
    void readBit(const QString &value);
    void readSize(const QString &value);
    void readBytes(const QString &where, const QString &value);
    void finishUnit();
};

// "300 -> 330" as its two sides, or nothing when there is not exactly one arrow.
std::optional<std::pair<QString, QString>> sides(const QString &value)
{
    // Spaces are not trimmed and stay part of the side they stand on. A second arrow makes the
    // split ambiguous, so the value is refused rather than cut at the first.
    const qsizetype at = value.indexOf(Arrow);
    if (at < 0 || value.indexOf(Arrow, at + 1) >= 0)
        return std::nullopt;
    return std::make_pair(value.left(at), value.mid(at + Arrow.size()));
}

// A whole number of at most nine digits, without sign or leading zero.
std::optional<qsizetype> offsetNumber(const QString &text)
{
    // Nine digits keep the value below 1000000000, so the sums and differences made of offsets
    // later cannot overflow. "0" passes, "007" does not, which leaves each number one spelling.
    static const QRegularExpression digits(QStringLiteral("^(0|[1-9][0-9]{0,8})$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    return text.toLongLong();
}

// Hex pairs, one space between each two, or "none"; nothing when it is neither.
std::optional<QByteArray> hexBytes(const QString &text)
{
    // An empty array means the side has no bytes, while nullopt means the text is malformed;
    // callers must keep the two apart. Empty text matches neither form and is malformed.
    if (text == NoBytes)
        return QByteArray();
    static const QRegularExpression pairs(QStringLiteral("^[0-9a-f]{2}( [0-9a-f]{2})*$"));
    if (!pairs.match(text).hasMatch())
        return std::nullopt;
    return QByteArray::fromHex(text.toLatin1());
}

UnitPatch PatchReader::read(const QByteArray &text)
{
    const QStringList lines = TextFileLines(text, shownPath, QStringLiteral("a patch"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        line = int(i + 1);
        const QString &text = lines[i];
        if (text.size() > MaxPatchLineLength) {
            problem(QStringLiteral(
                        "the line is %1 characters long, more than the %2 a patch's line may be")
                        .arg(text.size())
                        .arg(MaxPatchLineLength));
            continue;
        }
        if (line == 1) {
            if (text != FirstLine)
                problem(QStringLiteral("a patch starts with the line \"%1\", not %2")
                            .arg(FirstLine, QuotedText(text)));
            continue;
        }
        if (ended) {
            problem(QStringLiteral("the patch goes on after its last line \"end\""));
            break;
        }
        readLine(text);
    }
    if (lines.size() <= 1 && lines.value(0).isEmpty()) {
        line = 1;
        problem(QStringLiteral("the patch is empty"));
    } else if (!ended) {
        finishUnit();
        line = int(lines.size());
        problem(QStringLiteral("the patch ends before its last line \"end\": it was cut off"));
    }
    problems.throwIfAny(QStringLiteral("%1 in the patch %2; nothing was applied.")
                            .arg(Counted(problems.count(), "problem", "problems"), shownPath));
    return patch;
}

void PatchReader::readLine(const QString &text)
{
    // Skipped anywhere between the first line and "end", even between a unit line and its hashes.
    // A "#" after a space does not make a comment.
    if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
        return;
    if (text == LastLine) {
        finishUnit();
        ended = true;
        return;
    }
    // None of the three heads is the start of another, so their order does not matter.
    for (const auto &[head, kind] :
         {std::pair{QLatin1String("unit "), PatchUnit::Changed},
          std::pair{QLatin1String("new unit "), PatchUnit::Added},
          std::pair{QLatin1String("removed unit "), PatchUnit::Removed}}) {
        if (text.startsWith(head)) {
            startUnit(kind, text.mid(head.size()));
            return;
        }
    }
    if (!unit) {
        problem(QStringLiteral("%1 stands before any \"unit\" line").arg(QuotedText(text)));
        return;
    }
    // Both hashes empty means that no "sha256" line was read yet, because a valid one leaves at
    // least one side filled. Until then data and changes are refused.
    if (text.startsWith(QLatin1String("sha256 ")))
        readHashes(text.mid(7));
    else if (unit->before.isEmpty() && unit->after.isEmpty())
        problem(QStringLiteral(
            "the line after \"unit\" gives the file's hashes: \"sha256 BEFORE AFTER\""));
    else if (text.startsWith(QLatin1String("data ")))
        readData(text.mid(5));
    else
        readChange(text);
}

void PatchReader::startUnit(PatchUnit::Kind kind, const QString &name)
{
    // Closes the unit before while the pointer to it still holds; the append below may move the
    // list's elements.
    finishUnit();
    // A bad or repeated name is reported, yet the unit is still opened, so that its lines are
    // checked under it instead of being reported as standing before any unit.
    if (const QString why = UnitNameProblem(name); !why.isEmpty())
        problem(QStringLiteral("the unit %1 cannot be used: %2").arg(QuotedText(name), why));
    if (const auto earlier = unitLines.constFind(name); earlier != unitLines.constEnd())
        problem(QStringLiteral("the unit %1 stands on line %2 already")
                    .arg(QuotedText(name))
                    .arg(*earlier));
    else
        unitLines.insert(name, line);
    PatchUnit next;
    next.kind = kind;
    next.name = name;
    next.line = line;
    patch.units.append(next);
    unit = &patch.units.last();
}

void PatchReader::readHashes(const QString &text)
{
    const QStringList words = text.split(QLatin1Char(' '));
    static const QRegularExpression hash(QStringLiteral("^[0-9a-f]{64}$"));
    // The flag says whether this side must be "none": an added unit has no file before, a removed
    // one none after. A doubled space yields an extra empty word, which the count of two refuses.
    const auto valid = [&](const QString &word, bool none) {
        return none ? word == NoBytes : hash.match(word).hasMatch();
    };
    if (!unit->before.isEmpty() || !unit->after.isEmpty()) {
        problem(QStringLiteral("the unit's hashes stand twice"));
    } else if (words.size() != 2 || !valid(words[0], unit->kind == PatchUnit::Added)
               || !valid(words[1], unit->kind == PatchUnit::Removed)) {
        // Indexed by the unit's kind, so the order of these texts must follow the values of
        // PatchUnit::Kind.
        static const char *const forms[]
            = {"sha256 BEFORE AFTER", "sha256 none AFTER", "sha256 BEFORE none"};
        problem(QStringLiteral(
                    "the hashes are \"%1\", each 64 hexadecimal digits in lower case, not %2")
                    .arg(QLatin1String(forms[unit->kind]), QuotedText(text)));
        unit->before = unit->after = QByteArray(1, '?'); // read on; the line is counted
    } else {
        // Kept as raw bytes, 32 for the 64 digits, which is the form finishUnit compares with the
        // hash of the data.
        unit->before
            = words[0] == NoBytes ? QByteArray() : QByteArray::fromHex(words[0].toLatin1());
        unit->after = words[1] == NoBytes ? QByteArray() : QByteArray::fromHex(words[1].toLatin1());
    }
}

void PatchReader::readData(const QString &text)
{
    const std::optional<QByteArray> bytes = hexBytes(text);
    if (unit->kind == PatchUnit::Changed) {
        problem(QStringLiteral(
            "a \"data\" line belongs to a unit added or removed, not a changed one"));
    } else if (!bytes || bytes->isEmpty() || bytes->size() > PatchBytesPerLine) {
        problem(QStringLiteral("a \"data\" line holds 1 to %1 bytes as hex pairs")
                    .arg(PatchBytesPerLine));
    } else if (unit->data.size() % PatchBytesPerLine != 0) {
        // The total stays a multiple of a full line as long as the lines are full. After a shorter
        // one it no longer is, so whatever data line follows is refused.
        problem(QStringLiteral("only the last \"data\" line of a unit may hold fewer than %1 bytes")
                    .arg(PatchBytesPerLine));
    } else {
        unit->data += *bytes;
    }
}

void PatchReader::readChange(const QString &text)
{
    if (unit->kind != PatchUnit::Changed) {
        problem(QStringLiteral("a unit added or removed holds \"data\" lines alone, not %1")
                    .arg(QuotedText(text)));
        return;
    }
    // The first ": " divides the line, so a value may itself contain one: "Cost: 300 -> 330" gives
    // "Cost" and "300 -> 330".
    const qsizetype colon = text.indexOf(QLatin1String(": "));
    const QString what = text.left(colon);
    const QString value = colon < 0 ? QString() : text.mid(colon + 2);
    if (colon < 0) {
        problem(QStringLiteral("%1 is not a line of a patch").arg(QuotedText(text)));
    } else if (what == QLatin1String(Prerequisites.caption)) {
        readBit(value);
    } else if (const UnitColumn *column = FindColumn(what)) {
        readField(*column, value);
    } else if (what == QLatin1String("size")) {
        readSize(value);
    } else if (what.startsWith(QLatin1String("byte "))) {
        readBytes(what.mid(5), value);
    } else if (what.startsWith(QLatin1String("bytes "))) {
        readBytes(what.mid(6), value);
    } else {
        problem(QStringLiteral("there is no field %1; the fields are %2")
                    .arg(QuotedText(what), Captions().join(QLatin1String(", "))));
    }
}

void PatchReader::readField(const UnitColumn &column, const QString &value)
{
    const auto values = sides(value);
    if (!values) {
        problem(QStringLiteral("a field's line is \"%1: OLD -> NEW\", not %2")
                    .arg(column.caption, QuotedText(value)));
        return;
    }
    // Each side as export writes it, so that 0300 and 300 are one value.
    QString canonical[2];
    const QString *given[2] = {&values->first, &values->second};
    for (int side = 0; side < 2; ++side) {
        try {
            UnitRecordBytes record{};
            StoreText(column, *given[side], record);
            canonical[side] = ExportText(column, record);
        } catch (const RecordError &error) {
            problem(error.message());
            return;
        }
    }
    if (canonical[0] == canonical[1]) {
        problem(QStringLiteral("%1 changes nothing: both sides are %2")
                    .arg(column.caption, canonical[0]));
        return;
    }
    for (const PatchFieldEdit &other : std::as_const(unit->fields)) {
        if (other.column == &column) {
            problem(
                QStringLiteral("%1 stands on line %2 already").arg(column.caption).arg(other.line));
            return;
        }
    }
    unit->fields.append({&column, canonical[0], canonical[1], line, {}});
}

void PatchReader::readBit(const QString &value)
{
    if (!value.startsWith(QLatin1Char('+')) && !value.startsWith(QLatin1Char('-'))) {
        problem(
            QStringLiteral("a prerequisite is added as \"+NAME\" and removed as \"-NAME\", not %1")
                .arg(QuotedText(value)));
        return;
    }
    const QString name = value.mid(1);
    std::optional<unsigned> bit;
    for (unsigned i = 0; i < PrerequisiteCount; ++i) {
        if (name == QLatin1String(PrerequisiteNames[i]))
            bit = i;
    }
    if (const auto number
        = name.startsWith(QLatin1String("bit ")) ? offsetNumber(name.mid(4)) : std::nullopt) {
        if (*number < qsizetype(PrerequisiteCount) || *number >= qsizetype(PrerequisiteBitCount)) {
            problem(QStringLiteral("a bit is named by its number from %1 to %2 only, where no name "
                                   "covers it, not %3")
                        .arg(PrerequisiteCount)
                        .arg(PrerequisiteBitCount - 1)
                        .arg(*number));
            return;
        }
        bit = unsigned(*number);
    }
    if (!bit) {
        QStringList names;
        for (const char *known : PrerequisiteNames)
            names << QLatin1String(known);
        problem(QStringLiteral("there is no prerequisite %1; they are %2, and bit 19 to bit 23")
                    .arg(QuotedText(name), names.join(QLatin1String(", "))));
        return;
    }
    for (const PatchBitEdit &other : std::as_const(unit->bits)) {
        if (other.bit == *bit) {
            problem(QStringLiteral("the prerequisite %1 stands on line %2 already")
                        .arg(QuotedText(name))
                        .arg(other.line));
            return;
        }
    }
    unit->bits.append({*bit, value.startsWith(QLatin1Char('+')), line, {}});
}

void PatchReader::readSize(const QString &value)
{
    const auto values = sides(value);
    const auto from = values ? offsetNumber(values->first) : std::nullopt;
    const auto to = values ? offsetNumber(values->second) : std::nullopt;
    if (!from || !to || *from < qsizetype(UnitRecordSize) || *to < qsizetype(UnitRecordSize)
        || *from == *to) {
        problem(QStringLiteral("the size is \"size: OLD -> NEW\", two different lengths in bytes "
                               "of at least %1, not %2")
                    .arg(UnitRecordSize)
                    .arg(QuotedText(value)));
    } else if (unit->size) {
        problem(QStringLiteral("the size stands on line %1 already").arg(unit->size->line));
    } else if (!unit->bytes.isEmpty()) {
        problem(QStringLiteral("the size stands before the bytes"));
    } else {
        unit->size = PatchSizeEdit{*from, *to, line, {}};
    }
}

void PatchReader::readBytes(const QString &where, const QString &value)
{
    const QStringList ends = where.split(QLatin1Char('-'));
    const auto first = offsetNumber(ends.value(0));
    const auto last = ends.size() == 2 ? offsetNumber(ends[1]) : first;
    const auto values = sides(value);
    const auto from = values ? hexBytes(values->first) : std::nullopt;
    const auto to = values ? hexBytes(values->second) : std::nullopt;
    if (!first || !last || ends.size() > 2 || *last < *first
        || (ends.size() == 2) != (*last > *first)) {
        problem(QStringLiteral("bytes are \"byte N\" or \"bytes N-M\", N before M, not %1")
                    .arg(QuotedText(where)));
        return;
    }
    const qsizetype n = *last - *first + 1;
    if (!from || !to || (from->isEmpty() && to->isEmpty())
        || (!from->isEmpty() && from->size() != n) || (!to->isEmpty() && to->size() != n)
        || n > PatchBytesPerLine || *from == *to) {
        problem(
            QStringLiteral("%1 must be given as two different sides of %2, each as hex pairs or "
                           "\"none\", not %3")
                .arg(QLatin1String(n == 1 ? "byte " : "bytes ") + where)
                .arg(Counted(std::min(n, PatchBytesPerLine), "byte", "bytes"), QuotedText(value)));
        return;
    }
    for (qsizetype i = *first; i <= *last && i < qsizetype(UnitRecordSize); ++i) {
        if (!opaqueRecordByte(i)) {
            problem(QStringLiteral("byte %1 belongs to a field, which its caption changes").arg(i));
            return;
        }
    }
    // A side the file lacks lies between the two lengths, which the size gives.
    const qsizetype oldSize = unit->size ? unit->size->from : -1,
                    newSize = unit->size ? unit->size->to : -1;
    const auto within = [&](const QByteArray &side, qsizetype size) {
        return side.isEmpty() ? size >= 0 && *first >= size : size < 0 || *last < size;
    };
    if (!within(*from, oldSize) || !within(*to, newSize)) {
        problem(QStringLiteral("%1 do not fit the size of the file on each side").arg(where));
        return;
    }
    if (!unit->bytes.isEmpty()
        && unit->bytes.last().offset
                   + std::max(unit->bytes.last().from.size(), unit->bytes.last().to.size())
               > *first) {
        problem(QStringLiteral("%1 stand after bytes beyond them, or are given twice").arg(where));
        return;
    }
    unit->bytes.append({*first, *from, *to, line, {}});
}

// Checks what can be told only once a unit is complete. Does nothing when no unit is open, so it
// may be called at a new unit, at "end" and at the end of the text alike.
void PatchReader::finishUnit()
{
    if (!unit)
        return;
    // Problems of the whole unit are reported at its opening line, so the current line is put
    // aside and restored afterwards.
    const int at = line;
    line = unit->line;
    if (unit->before.isEmpty() && unit->after.isEmpty())
        problem(QStringLiteral("the unit %1 has no \"sha256\" line").arg(QuotedText(unit->name)));
    else if (unit->kind != PatchUnit::Changed && unit->data.size() < qsizetype(UnitRecordSize))
        problem(QStringLiteral("the unit %1 needs its whole file in \"data\" lines, at least the "
                               "%2 bytes of a record")
                    .arg(QuotedText(unit->name))
                    .arg(UnitRecordSize));
    else if (unit->kind != PatchUnit::Changed
             && Sha256(unit->data) != (unit->kind == PatchUnit::Added ? unit->after : unit->before))
        problem(QStringLiteral(
                    "the \"data\" of %1 does not have its hash: the patch was cut or changed")
                    .arg(QuotedText(unit->name)));
    line = at;
    unit = nullptr;
}

} // namespace

// The reader gathers its state over one text, so a new one is made for each call; it lives within
// this expression, and the path it refers to outlasts it.
UnitPatch ReadPatch(const QByteArray &text, const QString &shownPath)
{
    return PatchReader(shownPath).read(text);
}
