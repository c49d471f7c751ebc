#include "cli/ZarnUnit.h"

#include "batch/UnitColumns.h"
#include "record/QuotedText.h"
#include "record/RecordError.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <exception>
#include <initializer_list>

namespace {

struct Option
{
    // Written without dashes; commandHelp puts one before a single letter and two before a longer
    // name.
    const char *name;
    const char *valueName; // nullptr for a flag
    const char *text;
};

using Handler = CommandResult (*)(const QCommandLineParser &options, const QStringList &words);

// One row of the table. The synopsis serves both the help and the message for a wrong number of
// words, so it must agree with the options and the two word counts.
struct Command
{
    const char *name;
    const char *synopsis; // the arguments, as the usage line shows them
    // An initializer_list does not own its elements. These last because Commands is initialised in
    // place at namespace scope; a Command built inside a function and returned would be left
    // pointing at a dead array.
    std::initializer_list<Option> options;
    // Counts the words after the command's name, options and their values left out. The row for
    // set has 0, so SetCommand is also called with an empty list.
    int fewestWords;
    int mostWords; // -1: no limit
    // A plain function pointer, so a lambda in the table must capture nothing.
    Handler handler;
    const char *summary;
    const char *details;
};

// Declared ahead because the table names it while its body, through findCommand, needs the table.
CommandResult help(const QCommandLineParser &, const QStringList &words);

// For commands whose row lists "separator"; the parser knows no option that the row leaves out.
// Without the option the separator is a comma.
char separatorOption(const QCommandLineParser &options)
{
    const QString name = QStringLiteral("separator");
    return options.isSet(name) ? SeparatorNamed(options.value(name)) : ',';
}

const Command Commands[] = {
    {"show",
     "[--json | --bytes] [--all] [--no-name] FILE...",
     {{"json", nullptr, "the fields, opaque bytes and tail as a JSON array, an object a file"},
      {"bytes", nullptr, "the record as a hex dump, the fields named beside each row"},
      {"all", nullptr, "the whole tail, not its first 64 bytes"},
      {"no-name", nullptr, "the fields alone, without the file's name, as git's textconv wants"}},
     1,
     -1,
     [](const QCommandLineParser &options, const QStringList &words) {
         // The flags are passed by position: json, bytes, all, no-name. Swapping two would still
         // compile.
         return ShowCommand(words,
                            {options.isSet(QStringLiteral("json")),
                             options.isSet(QStringLiteral("bytes")),
                             options.isSet(QStringLiteral("all")),
                             options.isSet(QStringLiteral("no-name"))});
     },
     "Print each file's fields under their captions.",
     "List values are shown by entry name, and a value no entry names as \"value N\"; the\n"
     "prerequisites by name, in flag order; the icon as its picture and stored code.\n"
     "With --bytes, the record 16 bytes a row in hex, each row's fields and opaque runs\n"
     "beside it, then the tail's length and its first 64 bytes. Every file that can be\n"
     "read is shown; each that cannot is reported, and the exit status is then 1."},
    {"export",
     "[--separator CHAR] [--column NAME=FORMULA]... FILE... [-o OUT.csv]",
     {{"o", "OUT", "write the CSV to this file, not to standard output"},
      {"separator", "CHAR", "the cells' separator: \",\" (the default), \";\" or tab"},
      {"column", "NAME=FORMULA", "add a column computed from the number fields"}},
     1,
     -1,
     [](const QCommandLineParser &options, const QStringList &words) {
         return ExportCommand(words,
                              options.value(QStringLiteral("o")),
                              separatorOption(options),
                              options.values(QStringLiteral("column")));
     },
     "Write the files' fields as CSV, one row a file.",
     "Line 1 names the columns: \"file\", then each field's caption. List and movement\n"
     "values are entry names, or the stored number where no entry names it; the\n"
     "prerequisites are names joined by \";\"; the icon is its picture number (1 to 43), or\n"
     "\"code N\" with the stored word. When any file cannot be read, no CSV is written:\n"
     "every such file is reported, since a sheet missing rows would mislead.\n"
     "Each --column NAME=FORMULA adds a column after the fields, headed \"NAME = FORMULA\":\n"
     "numbers, the number fields by caption (\"Health points\" in double quotes, or\n"
     "Health_points), + - * /, parentheses, unary minus, min, max, abs and sqrt; a value\n"
     "at most two decimals long, empty where it cannot be computed (a division by zero).\n"
     "import passes over such a column."},
    {"import",
     "[--separator CHAR] IN.csv [--dry-run]",
     {{"dry-run", nullptr, "print what would change and write nothing"},
      {"separator", "CHAR", "the cells' separator: \",\" (the default), \";\" or tab"}},
     1,
     1,
     [](const QCommandLineParser &options, const QStringList &words) {
         // first() needs a word to be there, which the row's lower limit of 1 guarantees.
         return ImportCommand(
             words.first(), options.isSet(QStringLiteral("dry-run")), separatorOption(options));
     },
     "Apply each row of a CSV to the file it names.",
     "Line 1 names the columns: \"file\" and any of the fields' captions. Every row, cell\n"
     "and file is checked first, and every mistake reported (up to 50) with its line and\n"
     "column; one anywhere and nothing is written. Then all or nothing: each changed file\n"
     "is staged whole beside itself before any is replaced. A file whose row changes\n"
     "nothing is not written."},
    {"set",
     "FILE... FIELD=VALUE...",
     {},
     0,
     -1,
     [](const QCommandLineParser &, const QStringList &words) { return SetCommand(words); },
     "Change fields of every file named.",
     "Each FIELD is a caption, with the value as export writes it, for example Cost=300,\n"
     "\"Movement Type=Wheeled\" or Icon=21. A number also takes FIELD+=N, FIELD-=N and\n"
     "FIELD*=P% or FIELD*=F (Cost*=110% or Cost*=1.1), rounded to the nearest whole number,\n"
     "half away from zero; a result out of the field's range is refused, never clamped.\n"
     "Prerequisites+=NAMES and Prerequisites-=NAMES add and remove structures (\";\"\n"
     "between names). Every file is loaded and checked first, each one refused is\n"
     "reported, and the files are then written all or nothing; a file the assignments do\n"
     "not change is not written."},
    {"diff",
     "[--patch] A B [-o OUT.zup]",
     {{"patch", nullptr, "write a patch from the first to the second, for apply"},
      {"o", "OUT", "with --patch, write the patch to this file, not to standard output"}},
     2,
     2,
     [](const QCommandLineParser &options, const QStringList &words) {
         // With --patch the -o value is passed on, empty when not given. Without --patch, -o is
         // refused rather than ignored, and runCommand turns the exception into a usage message
         // that starts with "diff: ". Both words exist, since the row takes exactly two.
         if (options.isSet(QStringLiteral("patch")))
             return DiffPatchCommand(words[0], words[1], options.value(QStringLiteral("o")));
         if (options.isSet(QStringLiteral("o")))
             throw UsageError(QStringLiteral("-o writes a patch, and takes --patch"));
         return DiffCommand(words[0], words[1]);
     },
     "Print the fields in which two files differ, or two folders' units.",
     "A and B are two files, or two folders: the game's as shipped is then often B.\n"
     "For two files: each differing field with both values, then each run of the other\n"
     "bytes (those no field shows: the opaque bytes, byte 28, bits 3 to 7 of byte 29 and\n"
     "everything after the record) with its offsets and both files' values in hex, and\n"
     "how many of them differ. For two folders: their units matched by file name (the\n"
     "same name, else the one alike but for case), each differing field on a line of its\n"
     "own after the file's name, with both values and,\n"
     "for a number, the difference (\"Cost: 330 | 300 (+30, +10 %)\"), the count of other\n"
     "bytes that differ, and each unit that only one folder has. Exits 0 when nothing\n"
     "differs, 1 when anything does.\n"
     "With --patch, the differences from FROM (the game as shipped) to TO (the mod) as a\n"
     "patch for apply: one line a change, each with its old and new value, every other\n"
     "byte by its offset, and the units only one folder has whole. The man page gives the\n"
     "patch's grammar. No patch is written when any unit cannot be read; once one is, the\n"
     "exit status is 0."},
    {"apply",
     "PATCH FOLDER [--dry-run] [--reverse]",
     {{"dry-run", nullptr, "print what would change and write nothing"},
      {"reverse", nullptr, "apply the patch backwards, undoing it"}},
     2,
     2,
     [](const QCommandLineParser &options, const QStringList &words) {
         // The patch comes first, then the folder; the two flags that follow are dry-run and
         // reverse, in that order.
         return ApplyCommand(words[0],
                             words[1],
                             options.isSet(QStringLiteral("dry-run")),
                             options.isSet(QStringLiteral("reverse")));
     },
     "Apply a patch that diff --patch made to the units of a folder.",
     "Every line is checked against the folder first. A field that holds the patch's old\n"
     "value takes the new one; one that holds the new value already is left as it is; one\n"
     "that holds anything else is a conflict. The prerequisites change bit by bit, so that\n"
     "structures another mod added stay. Any conflict, a unit the patch changes that the\n"
     "folder lacks, or a new unit whose name another file holds: each is reported, the\n"
     "exit status is 1 and nothing is written. Otherwise all or nothing, as import writes,\n"
     "and a unit the patch removes is removed last. Applying a patch twice\n"
     "changes nothing the second time; --reverse gives back the files it was made from."},
    {"merge",
     "BASE MOD... --into FOLDER [--prefer MOD]... [--resolve FILE] [--dry-run] [-o OUT]",
     {{"into", "FOLDER", "write the merged units here: BASE, a copy of it or an empty folder"},
      {"prefer", "MOD", "settle conflicts in this mod's favour; the first given wins"},
      {"resolve", "FILE", "take the choices of this resolution file"},
      {"dry-run", nullptr, "print the merged patch and write nothing"},
      {"o", "OUT", "write the patch, or the resolution, to this file"}},
     2,
     -1,
     [](const QCommandLineParser &options, const QStringList &words) {
         return MergeCommand({words.first(),
                              words.mid(1),
                              options.value(QStringLiteral("into")),
                              options.values(QStringLiteral("prefer")),
                              options.value(QStringLiteral("resolve")),
                              options.isSet(QStringLiteral("dry-run")),
                              options.value(QStringLiteral("o"))});
     },
     "Merge mods, folders or patches, on the game as shipped.",
     "BASE is the game's folder as shipped; each MOD a copy of it with the mod in it (a\n"
     "unit it lacks, it removes) or a patch that diff --patch made. Field by field: one\n"
     "that no mod changed keeps the base's value; one that mods changed to one value\n"
     "takes it; one that two set to different values is a conflict. The prerequisites\n"
     "merge bit by bit, the other bytes byte by byte, and the mods' order changes\n"
     "nothing. With no conflict left, the merged units are written into FOLDER (BASE, a\n"
     "copy of it or an empty folder) all or nothing, and the patch from BASE to them is\n"
     "printed, each change after a comment naming its mods. With conflicts, each is\n"
     "listed with the base's and every mod's value, nothing is written, the exit status\n"
     "is 1, and a resolution file is printed: write a value after each \"take\" and merge\n"
     "again with --resolve, which keeps each choice whose values are still the same and\n"
     "reopens the rest. The man page gives the resolution's grammar."},
    {"help", "[COMMAND]", {}, 0, 1, help, "Print this help, or a command's.", ""},
};

// The name must match in full and in case; no abbreviation is tried. The result points into the
// table and stays valid for the whole run, or is nullptr.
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
        // All three texts go into one arg call, so a "%1" inside one of them would not be filled
        // in by the next.
        text += QStringLiteral("  %1 %2\n      %3\n")
                    .arg(QLatin1String(command.name),
                         QLatin1String(command.synopsis),
                         QLatin1String(command.summary));
    }
    // The captions come from the column list itself, so a new column appears in the help without a
    // change here.
    text += QStringLiteral("\nFields: %1.\n"
                           "Options: -h, --help prints this; -v, --version the version.\n"
                           "\"zarn-unit help COMMAND\" says more of one command.\n")
                .arg(Captions().join(QLatin1String(", ")));
    return text;
}

QString commandHelp(const Command &command)
{
    // The last placeholder is a line end only when there are details. The row for help has none,
    // and so prints no blank line after its summary.
    QString text = QStringLiteral("Usage: zarn-unit %1 %2\n%3\n%4%5")
                       .arg(QLatin1String(command.name),
                            QLatin1String(command.synopsis),
                            QLatin1String(command.summary),
                            QLatin1String(command.details),
                            *command.details ? QStringLiteral("\n") : QString());
    if (command.options.size() > 0)
        text += QStringLiteral("Options:\n");
    for (const Option &option : command.options) {
        const QString name = QLatin1String(option.name);
        // "o" becomes "-o" and "dry-run" becomes "--dry-run"; an option that takes a value has its
        // value name added, as in "--separator CHAR".
        QString form = (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        if (option.valueName)
            form += QLatin1Char(' ') + QLatin1String(option.valueName);
        // Pads the form to 18 characters so that the descriptions line up: "--separator CHAR" has
        // 16 and gets two spaces more. A longer form would not be cut, only push its description
        // to the right.
        text
            += QStringLiteral("  %1  %2\n").arg(form.leftJustified(18), QLatin1String(option.text));
    }
    return text;
}

// Puts the text in out, which ZarnUnitMain sends to standard output, unlike the messages of
// usageError.
CommandResult printed(const QString &text, int status = Done)
{
    CommandResult result;
    result.status = status;
    result.out = text.toUtf8();
    return result;
}

// Carries a message with the Usage status, the pair that makes ZarnUnitMain add its pointer to the
// help.
CommandResult usageError(const QString &message)
{
    CommandResult result;
    result.status = Usage;
    result.messages << Sentence(message);
    return result;
}

// The overview, or one command's usage.
CommandResult help(const QCommandLineParser &, const QStringList &words)
{
    // Looks words up in the same table as a real run, so "help help" works too. At most one word
    // arrives, by the limit in the row.
    if (words.isEmpty())
        return printed(overview());
    const Command *command = findCommand(words.first());
    if (!command)
        return usageError(QStringLiteral("There is no command %1.").arg(QuotedText(words.first())));
    return printed(commandHelp(*command));
}

// Runs one command on the words that follow the program's name, the command's own first.
CommandResult runCommand(const Command &command, const QString &program, const QStringList &words)
{
    QCommandLineParser parser;
    // Declared by hand with no description, since the help is printed by commandHelp and not by
    // the parser.
    parser.addOption({{QStringLiteral("h"), QStringLiteral("help")}, QString()});
    for (const Option &option : command.options) {
        // A value name makes the parser expect a value after the option; an empty one makes it a
        // flag.
        parser.addOption({QLatin1String(option.name),
                          QString(),
                          option.valueName ? QLatin1String(option.valueName) : QString()});
    }
    const QString name = QLatin1String(command.name);
    // parse skips its first element as the program's name, hence the program put before the words.
    // Unlike process, it returns on an error instead of ending the program, so the error can
    // become a CommandResult.
    if (!parser.parse(QStringList{program} + words))
        return usageError(QStringLiteral("%1: %2").arg(name, EscapedText(parser.errorText())));
    // Comes before the count of words, so that "diff --help" prints help instead of asking for two
    // files.
    if (parser.isSet(QStringLiteral("help")))
        return printed(commandHelp(command));
    // The first positional argument is the command's own name, which the handlers do not expect.
    const QStringList rest = parser.positionalArguments().mid(1);
    // "diff A" leaves one word where two are needed and is answered with "diff takes" and the
    // synopsis. A negative mostWords switches the upper check off.
    if (rest.size() < command.fewestWords
        || (command.mostWords >= 0 && rest.size() > command.mostWords)) {
        return usageError(QStringLiteral("%1 takes %2").arg(name, QLatin1String(command.synopsis)));
    }
    // Only a UsageError is answered here; other exceptions pass through to the caller.
    try {
        return command.handler(parser, rest);
    } catch (const UsageError &error) {
        return usageError(QStringLiteral("%1: %2").arg(name, error.message()));
    }
}

// Writes by length and not as a format string, so a percent sign or a zero byte in the data goes
// out as it is.
void print(FILE *stream, const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

} // namespace

CommandResult RunZarnUnit(const QStringList &arguments)
{
    QCommandLineParser top;
    // Parsing of options stops at the first word, the command's name. In "diff --patch A B" the
    // --patch is thus handed on as a word for runCommand, where this parser would otherwise reject
    // it as unknown.
    top.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    top.addOption(helpOption);
    top.addOption(version);
    // The error text can quote what was typed, so it is escaped before it becomes a message.
    if (!top.parse(arguments))
        return usageError(EscapedText(top.errorText()));
    // The version is looked at before the help, so giving both prints the version.
    if (top.isSet(version))
        return printed(
            QStringLiteral("zarn-unit %1\n").arg(QCoreApplication::applicationVersion()));
    const QStringList words = top.positionalArguments();
    // Help that was asked for is normal output with the status Done, and needs no command. It must
    // precede the check for no words, which treats the same text as a usage error.
    if (top.isSet(helpOption))
        return printed(overview());
    if (words.isEmpty()) {
        CommandResult result;
        result.status = Usage;
        // The overview goes to err and messages stays empty, so ZarnUnitMain prints it on standard
        // error without the line pointing to the help.
        result.err = overview().toUtf8();
        return result;
    }
    const Command *command = findCommand(words.first());
    if (!command)
        return usageError(QStringLiteral("There is no command %1.").arg(QuotedText(words.first())));
    // words still begins with the command's name, as runCommand expects.
    return runCommand(*command, arguments.value(0), words);
}

int ZarnUnitMain(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zarn-unit"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZARN_VERSION));
    CommandResult result;
    try {
        result = RunZarnUnit(QCoreApplication::arguments());
    } catch (const std::exception &error) {
        // The last catch: a failure that no command caught is still said, as a failure.
        result = CommandResult{Failed, {}, {QString::fromUtf8(error.what())}, {}};
    }
    print(stdout, result.out);
    // What a command printed before what it says of it, as a terminal shows them, into one pipe
    // too.
    std::fflush(stdout);
    // Each message on one line, whatever file name it quotes.
    for (const QString &message : result.messages)
        print(stderr, QStringLiteral("zarn-unit: %1\n").arg(EscapedText(message)).toUtf8());
    if (result.status == Usage && !result.messages.isEmpty())
        print(stderr, QByteArrayLiteral("See \"zarn-unit help\".\n"));
    print(stderr, result.err);
    return result.status;
}
