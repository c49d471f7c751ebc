// zarn-unit: shows, exports, imports, sets and compares the records of unit files, with the
// same load and save code and the same value rules as the editor's window.

#include "cli/Csv.h"
#include "cli/UnitColumns.h"
#include "record/IconCode.h"
#include "record/RecordError.h"
#include "record/UnitFile.h"
#include "record/UnitRecord.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>

namespace {

enum Status { Done = 0, Failed = 1, Usage = 2 };

// The input was wrong, or a file could not be read or written: the message is a sentence.
struct Failure
{
    QString message;
};

// The words on the command line were wrong.
struct UsageError
{
    QString message;
};

void print(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

// A message as a sentence, with its full stop.
QString sentence(QString message)
{
    if (!message.endsWith(QLatin1Char('.')))
        message += QLatin1Char('.');
    return message;
}

QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// One unit file, loaded: its record and tail, apart from the one record the save code works on,
// and the file as it was read, so that a save refuses to write over another program's change.
struct Unit
{
    QString path;
    UnitRecordBytes record{};
    QByteArray tail;
    UnitFileState onDisk;
};

Unit loadUnit(const QString &path)
{
    try {
        LoadUnitFile(path);
    } catch (const RecordError &error) {
        throw Failure{sentence(error.message())};
    }
    return {path, UnitRecord, UnitFileTail, UnitFileOnDisk};
}

// Makes unit the record that the column functions and the save code work on.
void select(const Unit &unit)
{
    UnitRecord = unit.record;
    UnitFileTail = unit.tail;
    UnitFileOnDisk = unit.onDisk;
    UnitFileName = unit.path;
}

void saveUnit(const Unit &unit)
{
    select(unit);
    try {
        SaveUnitFile();
    } catch (const RecordError &error) {
        throw Failure{sentence(error.message())};
    }
}

void requireWritable(const QString &path)
{
    try {
        RequireWritableUnitFile(path);
    } catch (const RecordError &error) {
        throw Failure{sentence(error.message())};
    }
}

QList<Unit> loadAll(const QStringList &paths)
{
    QList<Unit> units;
    for (const QString &path : paths)
        units << loadUnit(path);
    return units;
}

QStringList captions()
{
    QStringList all;
    for (const UnitColumn &column : UnitColumns())
        all << column.caption;
    return all;
}

// The fields that differ between two records, each as "caption: before -> after".
QStringList changedFields(const UnitRecordBytes &before, const UnitRecordBytes &after)
{
    QStringList changes;
    for (const UnitColumn &column : UnitColumns()) {
        UnitRecord = before;
        const QString old = ExportText(column);
        UnitRecord = after;
        const QString now = ExportText(column);
        if (old != now)
            changes << QStringLiteral("%1: %2 -> %3").arg(column.caption, old, now);
    }
    return changes;
}

// Writes the units whose records differ from their files, after saying what changes. Every
// check was made before; a save that fails now stops here and says which files were written.
int writeChanges(const QList<Unit> &loaded, const QList<Unit> &changed, bool dryRun)
{
    QList<qsizetype> toWrite;
    for (qsizetype i = 0; i < changed.size(); ++i) {
        const QStringList fields = changedFields(loaded[i].record, changed[i].record);
        for (const QString &field : fields)
            print(stdout, QStringLiteral("%1: %2\n").arg(shownPath(changed[i].path), field));
        if (changed[i].record != loaded[i].record)
            toWrite << i;
    }
    if (dryRun) {
        print(stdout,
              QStringLiteral("Dry run: %1 of %2 files would be written; nothing was.\n")
                  .arg(toWrite.size())
                  .arg(changed.size()));
        return Done;
    }
    for (qsizetype n = 0; n < toWrite.size(); ++n) {
        try {
            saveUnit(changed[toWrite[n]]);
        } catch (const Failure &failure) {
            throw Failure{QStringLiteral("%1 %2 of %3 changed files were written before it.")
                              .arg(failure.message)
                              .arg(n)
                              .arg(toWrite.size())};
        }
    }
    return Done;
}

// ---- The commands -------------------------------------------------------------------------

// The icon for JSON: the picture the window shows (null for none) and the stored code.
QJsonObject iconObject()
{
    const std::uint16_t word = GetRecordWord(Field::IconCode.offset);
    const IconPreview preview = PictureForIconCode(word);
    return {
        {QStringLiteral("picture"), preview.enabled ? QJsonValue(preview.picture) : QJsonValue()},
        {QStringLiteral("code"), int(word)}};
}

int show(const QStringList &files, bool json)
{
    const QList<Unit> units = loadAll(files);
    if (json) {
        QJsonArray all;
        for (const Unit &unit : units) {
            select(unit);
            QJsonObject object{{QStringLiteral("file"), unit.path}};
            for (const UnitColumn &column : UnitColumns()) {
                if (column.kind == ColumnKind::Number)
                    object.insert(column.caption, ExportText(column).toInt());
                else if (column.kind == ColumnKind::Prerequisites)
                    object.insert(column.caption, QJsonArray::fromStringList(PrerequisiteList()));
                else if (column.kind == ColumnKind::Icon)
                    object.insert(column.caption, iconObject());
                else
                    object.insert(column.caption, ShownText(column));
            }
            all.append(object);
        }
        print(stdout, QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Indented)));
        return Done;
    }
    for (qsizetype i = 0; i < units.size(); ++i) {
        select(units[i]);
        print(stdout,
              (i > 0 ? QStringLiteral("\n") : QString()) + shownPath(units[i].path)
                  + QLatin1Char('\n'));
        for (const UnitColumn &column : UnitColumns())
            print(stdout, QStringLiteral("  %1: %2\n").arg(column.caption, ShownText(column)));
    }
    return Done;
}

int exportCsv(const QStringList &files, const QString &out)
{
    const QList<Unit> units = loadAll(files);
    QByteArray csv = CsvLine(QStringList{QStringLiteral("file")} + captions());
    for (const Unit &unit : units) {
        select(unit);
        QStringList cells{unit.path};
        for (const UnitColumn &column : UnitColumns())
            cells << ExportText(column);
        csv += CsvLine(cells);
    }
    if (out.isEmpty()) {
        std::fwrite(csv.constData(), 1, size_t(csv.size()), stdout);
        return Done;
    }
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size() || !file.commit()) {
        throw Failure{
            QStringLiteral("Cannot write \"%1\": %2.").arg(shownPath(out), file.errorString())};
    }
    return Done;
}

// Where a CSV file's message points: "units.csv line 3: ".
QString csvLine(const QString &file, int line)
{
    return QStringLiteral("%1 line %2: ").arg(shownPath(file)).arg(line);
}

// The records of a CSV file, of which there is at least the header.
QList<CsvRecord> readCsvFile(const QString &in)
{
    QFile file(in);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure{
            QStringLiteral("Cannot open \"%1\": %2.").arg(shownPath(in), file.errorString())};
    QList<CsvRecord> records;
    try {
        records = ReadCsv(file.readAll());
    } catch (const RecordError &error) {
        throw Failure{shownPath(in) + QLatin1Char(' ') + error.message()};
    }
    if (records.isEmpty())
        throw Failure{shownPath(in) + QStringLiteral(" is empty; line 1 must name the columns.")};
    return records;
}

// The field columns the header names after "file", each once.
QList<const UnitColumn *> columnsOf(const CsvRecord &header, const QString &in)
{
    const QString at = csvLine(in, header.line);
    if (header.cells.value(0) != QLatin1String("file"))
        throw Failure{at + QStringLiteral("the first column must be \"file\".")};
    QList<const UnitColumn *> columns;
    for (qsizetype c = 1; c < header.cells.size(); ++c) {
        const UnitColumn *column = FindColumn(header.cells[c]);
        if (!column) {
            throw Failure{at
                          + QStringLiteral("there is no field \"%1\"; the fields are %2.")
                                .arg(header.cells[c], captions().join(QLatin1String(", ")))};
        }
        if (columns.contains(column))
            throw Failure{at
                          + QStringLiteral("the column \"%1\" stands twice.").arg(column->caption)};
        columns << column;
    }
    return columns;
}

// Loads the row's file and stores its cells into UnitRecord; a failure names the row's line.
Unit applyRow(const CsvRecord &row, const QList<const UnitColumn *> &columns, const QString &in)
{
    const QString at = csvLine(in, row.line);
    try {
        Unit unit = loadUnit(row.cells[0]);
        select(unit);
        for (qsizetype c = 0; c < columns.size(); ++c) {
            try {
                StoreText(*columns[c], row.cells[c + 1]);
            } catch (const RecordError &error) {
                throw Failure{error.message()};
            }
        }
        return unit;
    } catch (const Failure &failure) {
        throw Failure{at + failure.message};
    }
}

int importCsv(const QString &in, bool dryRun)
{
    const QList<CsvRecord> records = readCsvFile(in);
    const CsvRecord &header = records.constFirst();
    const QList<const UnitColumn *> columns = columnsOf(header, in);

    // Every row, cell and file is checked before anything is written.
    QList<Unit> loaded;
    QList<Unit> changed;
    std::map<QString, int> rowOfFile;
    for (qsizetype r = 1; r < records.size(); ++r) {
        const CsvRecord &row = records[r];
        const QString at = csvLine(in, row.line);
        if (row.cells.size() != header.cells.size()) {
            throw Failure{at
                          + QStringLiteral("the row has %1 cells, but line %2 names %3 columns.")
                                .arg(row.cells.size())
                                .arg(header.line)
                                .arg(header.cells.size())};
        }
        const QString path = row.cells[0];
        const auto [seen, isNew]
            = rowOfFile.try_emplace(QFileInfo(path).absoluteFilePath(), row.line);
        if (!isNew) {
            throw Failure{at
                          + QStringLiteral("\"%1\" already has a row, on line %2.")
                                .arg(shownPath(path))
                                .arg(seen->second)};
        }
        loaded << applyRow(row, columns, in);
        changed << Unit{path, UnitRecord, loaded.constLast().tail, loaded.constLast().onDisk};
        if (changed.constLast().record != loaded.constLast().record && !dryRun) {
            try {
                requireWritable(path);
            } catch (const Failure &failure) {
                throw Failure{at + failure.message};
            }
        }
    }
    return writeChanges(loaded, changed, dryRun);
}

struct Assignment
{
    const UnitColumn *column;
    enum { Set, Add, Remove } how;
    QString value;
};

// FIELD=VALUE, Prerequisites+=NAMES or Prerequisites-=NAMES, or nullopt for anything else.
std::optional<Assignment> parseAssignment(const QString &argument)
{
    const qsizetype equals = argument.indexOf(QLatin1Char('='));
    if (equals <= 0)
        return std::nullopt;
    QString caption = argument.left(equals);
    auto how = Assignment::Set;
    if (caption.endsWith(QLatin1Char('+')) || caption.endsWith(QLatin1Char('-'))) {
        const UnitColumn *plain = FindColumn(caption.left(caption.size() - 1));
        if (plain && plain->kind == ColumnKind::Prerequisites) {
            how = caption.endsWith(QLatin1Char('+')) ? Assignment::Add : Assignment::Remove;
            caption.chop(1);
        }
    }
    const UnitColumn *column = FindColumn(caption);
    if (!column)
        return std::nullopt;
    return Assignment{column, how, argument.mid(equals + 1)};
}

int set(const QStringList &arguments)
{
    QStringList files;
    QList<Assignment> assignments;
    for (const QString &argument : arguments) {
        if (const std::optional<Assignment> assignment = parseAssignment(argument))
            assignments << *assignment;
        else if (argument.contains(QLatin1Char('=')) && !QFileInfo::exists(argument))
            throw Failure{QStringLiteral("\"%1\" names no field; the fields are %2.")
                              .arg(argument.section(QLatin1Char('='), 0, 0),
                                   captions().join(QLatin1String(", ")))};
        else
            files << argument;
    }
    if (files.isEmpty() || assignments.isEmpty())
        throw UsageError{QStringLiteral("set needs at least one FILE and one FIELD=VALUE.")};

    const QList<Unit> loaded = loadAll(files);
    QList<Unit> changed;
    for (const Unit &unit : loaded) {
        select(unit);
        for (const Assignment &a : assignments) {
            try {
                if (a.how == Assignment::Set)
                    StoreText(*a.column, a.value);
                else
                    ChangePrerequisites(a.value, a.how == Assignment::Add);
            } catch (const RecordError &error) {
                throw Failure{shownPath(unit.path) + QStringLiteral(": ") + error.message()};
            }
        }
        changed << Unit{unit.path, UnitRecord, unit.tail, unit.onDisk};
        if (changed.constLast().record != unit.record)
            requireWritable(unit.path);
    }
    return writeChanges(loaded, changed, false);
}

// Offsets that no column shows: the opaque bytes, byte 28, and bits 3 to 7 of byte 29.
bool isShownByte(std::size_t offset, std::uint8_t a, std::uint8_t b)
{
    if (offset == Field::PrerequisitesHigh.offset)
        return ((a ^ b) & 0xF8) == 0; // bits 0 to 2 are flags, the rest are not shown
    for (const RecordField &field : Field::All) {
        if (offset >= field.offset && offset < field.end())
            return true;
    }
    return false;
}

int diff(const QString &first, const QString &second)
{
    const Unit a = loadUnit(first);
    const Unit b = loadUnit(second);
    QStringList lines;
    for (const UnitColumn &column : UnitColumns()) {
        UnitRecord = a.record;
        const QString left = ShownText(column);
        UnitRecord = b.record;
        const QString right = ShownText(column);
        if (left != right)
            lines << QStringLiteral("%1: %2 | %3").arg(column.caption, left, right);
    }
    QList<qsizetype> others;
    for (std::size_t i = 0; i < UnitRecordSize; ++i) {
        if (a.record[i] != b.record[i] && !isShownByte(i, a.record[i], b.record[i]))
            others << qsizetype(i);
    }
    const qsizetype tailLength = std::max(a.tail.size(), b.tail.size());
    for (qsizetype i = 0; i < tailLength; ++i) {
        if (i >= a.tail.size() || i >= b.tail.size() || a.tail[i] != b.tail[i])
            others << qsizetype(UnitRecordSize) + i;
    }
    if (!others.isEmpty()) {
        QStringList offsets;
        for (qsizetype i = 0; i < others.size() && i < 32; ++i)
            offsets << QString::number(others[i]);
        if (others.size() > 32)
            offsets << QStringLiteral("and %1 more").arg(others.size() - 32);
        lines << QStringLiteral("%1 other %2 differ%3, at offsets %4")
                     .arg(others.size())
                     .arg(others.size() == 1 ? QStringLiteral("byte") : QStringLiteral("bytes"))
                     .arg(others.size() == 1 ? QStringLiteral("s") : QString())
                     .arg(offsets.join(QLatin1String(", ")));
    }
    for (const QString &line : lines)
        print(stdout, line + QLatin1Char('\n'));
    return lines.isEmpty() ? Done : Failed;
}

// ---- The command line ---------------------------------------------------------------------

struct Command
{
    const char *name;
    const char *arguments; // as the usage line shows them
    const char *summary;
    const char *details;
};

const Command Commands[] = {
    {"show",
     "FILE...",
     "Print each file's fields under their captions.",
     "List values are shown by entry name, and a value no entry names as \"value N\"; the\n"
     "prerequisites by name, in flag order; the icon as its picture and stored code.\n"
     "With --json, the same as a JSON array with one object a file."},
    {"export",
     "FILE... [-o OUT.csv]",
     "Write the files' fields as CSV, one row a file.",
     "Line 1 names the columns: \"file\", then each field's caption. List and movement\n"
     "values are entry names, or the stored number where no entry names it; the\n"
     "prerequisites are names joined by \";\"; the icon is its picture number (1 to 43), or\n"
     "\"code N\" with the stored word. Written to standard output without -o."},
    {"import",
     "IN.csv [--dry-run]",
     "Apply each row of a CSV to the file it names.",
     "Line 1 names the columns: \"file\" and any of the fields' captions. Every row, cell and\n"
     "file is checked first; one bad cell or file anywhere and nothing is written. A cell\n"
     "that says what export would write changes nothing, and a file whose row changes\n"
     "nothing is not written. With --dry-run, prints what would change and writes nothing."},
    {"set",
     "FILE... FIELD=VALUE...",
     "Change fields of every file named.",
     "Each FIELD is a caption, with the value as export writes it, for example Cost=300,\n"
     "\"Movement Type=Wheeled\" or Icon=21. Prerequisites+=NAMES and Prerequisites-=NAMES\n"
     "add and remove structures (\";\" between names). All files are loaded and checked\n"
     "first; a file the assignments do not change is not written."},
    {"diff",
     "A B",
     "Print the fields in which two files differ, then the other bytes that do.",
     "The other bytes are those no field shows: the opaque bytes, byte 28, bits 3 to 7 of\n"
     "byte 29 and everything after the record. Exits 0 when the files are the same, 1 when\n"
     "they differ."},
    {"help", "[COMMAND]", "Print this help, or a command's.", ""},
};

const Command *findCommand(const QString &name)
{
    for (const Command &command : Commands) {
        if (name == QLatin1String(command.name))
            return &command;
    }
    return nullptr;
}

QString overview()
{
    QString text = QStringLiteral(
        "Usage: zarn-unit COMMAND [ARGUMENTS...]\n"
        "Shows and changes the unit files of the Zarn Unit Editor.\n\nCommands:\n");
    for (const Command &command : Commands) {
        text += QStringLiteral("  %1 %2\n      %3\n")
                    .arg(QLatin1String(command.name),
                         QLatin1String(command.arguments),
                         QLatin1String(command.summary));
    }
    text += QStringLiteral("\nFields: %1.\n"
                           "Options: -h, --help prints this; -v, --version the version.\n"
                           "\"zarn-unit help COMMAND\" says more of one command.\n")
                .arg(captions().join(QLatin1String(", ")));
    return text;
}

QString commandHelp(const Command &command)
{
    return QStringLiteral("Usage: zarn-unit %1 %2\n%3\n%4%5")
        .arg(QLatin1String(command.name),
             QLatin1String(command.arguments),
             QLatin1String(command.summary),
             QLatin1String(command.details),
             *command.details ? QStringLiteral("\n") : QString());
}

// The overview, or one command's usage.
int printHelp(const QString &about)
{
    if (about.isEmpty()) {
        print(stdout, overview());
        return Done;
    }
    const Command *command = findCommand(about);
    if (!command)
        throw UsageError{QStringLiteral("There is no command \"%1\".").arg(about)};
    print(stdout, commandHelp(*command));
    return Done;
}

// Runs one command on the words that follow the program's name, the command's own first.
int runCommand(const Command &command, const QString &program, const QStringList &words)
{
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    QCommandLineParser parser;
    parser.addOption(help);
    const QCommandLineOption json(QStringLiteral("json"), QString());
    const QCommandLineOption out(QStringLiteral("o"), QString(), QStringLiteral("OUT"));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"), QString());
    const QString name = QLatin1String(command.name);
    if (name == QLatin1String("show"))
        parser.addOption(json);
    if (name == QLatin1String("export"))
        parser.addOption(out);
    if (name == QLatin1String("import"))
        parser.addOption(dryRun);
    if (!parser.parse(QStringList{program} + words))
        throw UsageError{QStringLiteral("%1: %2").arg(name, parser.errorText())};
    if (parser.isSet(help)) {
        print(stdout, commandHelp(command));
        return Done;
    }
    const QStringList rest = parser.positionalArguments().mid(1);
    const auto need = [&](bool ok) {
        if (!ok)
            throw UsageError{
                QStringLiteral("%1 takes %2").arg(name, QLatin1String(command.arguments))};
    };

    if (name == QLatin1String("help")) {
        need(rest.size() <= 1);
        return printHelp(rest.value(0));
    }
    if (name == QLatin1String("show")) {
        need(!rest.isEmpty());
        return show(rest, parser.isSet(json));
    }
    if (name == QLatin1String("export")) {
        need(!rest.isEmpty());
        return exportCsv(rest, parser.value(out));
    }
    if (name == QLatin1String("import")) {
        need(rest.size() == 1);
        return importCsv(rest.first(), parser.isSet(dryRun));
    }
    if (name == QLatin1String("set"))
        return set(rest);
    need(rest.size() == 2);
    return diff(rest[0], rest[1]);
}

int run(const QStringList &arguments)
{
    QCommandLineParser top;
    top.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    top.addOption(help);
    top.addOption(version);
    if (!top.parse(arguments))
        throw UsageError{top.errorText()};
    if (top.isSet(version)) {
        print(stdout, QStringLiteral("zarn-unit %1\n").arg(QCoreApplication::applicationVersion()));
        return Done;
    }
    const QStringList words = top.positionalArguments();
    if (top.isSet(help) || words.isEmpty()) {
        print(words.isEmpty() && !top.isSet(help) ? stderr : stdout, overview());
        return top.isSet(help) ? Done : Usage;
    }

    const Command *command = findCommand(words.first());
    if (!command)
        throw UsageError{QStringLiteral("There is no command \"%1\".").arg(words.first())};
    return runCommand(*command, arguments.first(), words);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zarn-unit"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZARN_VERSION));
    try {
        return run(QCoreApplication::arguments());
    } catch (const UsageError &error) {
        print(stderr,
              QStringLiteral("zarn-unit: %1\nSee \"zarn-unit help\".\n")
                  .arg(sentence(error.message)));
        return Usage;
    } catch (const Failure &failure) {
        print(stderr, QStringLiteral("zarn-unit: %1\n").arg(sentence(failure.message)));
        return Failed;
    }
}
