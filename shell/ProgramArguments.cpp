/*
 * Turns the command line into a decision: run, print the help, print the version, or report a
 * usage error. ArgumentsOf makes the argv strings into a list, and each of the two Parse functions
 * passes it through parseCommon, which drops Qt's own options, settles the action and collects the
 * positional arguments. The Parse functions then apply their own program's rule on how many files
 * or folders may be given. AnswerWithoutWindow takes the resulting action and text, prints where
 * there is something to print, and gives an exit status or nothing.
 */
#include "shell/ProgramArguments.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

// Options that QGuiApplication and QApplication take for themselves, and whether each takes a
// value; they are passed over here and left to the application object.
struct QtOption
{
    // Kept without its dashes, as withoutQtOptions strips one or two before it compares.
    const char *name;
    bool takesValue;
};

const QtOption QtOptions[] = {
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"qwindowicon", true},
    {"qwindowtitle", true},
    {"style", true},
    {"stylesheet", true},
    {"session", true},
    {"display", true},
    {"geometry", true},
    {"name", true},
    {"title", true},
    {"visual", true},
    {"reverse", false},
    {"widgetcount", false},
    {"sync", false},
    {"nograb", false},
    {"dograb", false},
};

// The arguments without Qt's own options.
QStringList withoutQtOptions(const QStringList &arguments)
{
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString name = arguments[i];
        // The first argument is the program's name and is kept even if it begins with a dash.
        if (i > 0 && name.startsWith(QLatin1Char('-'))) {
            name.remove(0, name.startsWith(QLatin1String("--")) ? 2 : 1);
            const auto option
                = std::find_if(std::begin(QtOptions), std::end(QtOptions), [&](const QtOption &o) {
                      return name == QLatin1String(o.name);
                  });
            if (option != std::end(QtOptions)) {
                // A value is skipped along with its option: in "prog -platform offscreen a.wsa"
                // the match at 1 moves i to 2, the loop's own step moves it to 3, and only prog
                // and a.wsa are kept. An option that ends the list without its value just moves i
                // past the end, which stops the loop.
                i += option->takesValue ? 1 : 0;
                continue;
            }
        }
        kept << arguments[i];
    }
    return kept;
}

// Written out here rather than by QCommandLineParser, whose text needs an application object.
QString tableUsage()
{
    return QStringLiteral("Usage: ZarnUnitTable [FOLDER | FILE...]\n"
                          "Shows every unit of a folder side by side, and writes them all or "
                          "nothing.\n"
                          "\n"
                          "Arguments:\n"
                          "  FOLDER         The folder whose unit files (*.wsa) to show.\n"
                          "  FILE           A unit file to show: a path, or a file:// URL.\n"
                          "\n"
                          "Options:\n"
                          "  -h, --help     Prints this help.\n"
                          "  -v, --version  Prints the version.\n");
}

QString usage()
{
    return QStringLiteral("Usage: ZarnUnitEditor [FILE]\n"
                          "Opens a unit file, shows its record, and writes it back.\n"
                          "\n"
                          "Arguments:\n"
                          "  FILE           The unit file to open: a path, or a file:// URL.\n"
                          "\n"
                          "Options:\n"
                          "  -h, --help     Prints this help.\n"
                          "  -v, --version  Prints the version.\n");
}

// File managers may pass a URL; one of this computer's files is opened by its path.
QString unitFileOf(const QString &argument)
{
    const QUrl url(argument);
    return url.isLocalFile() && argument.startsWith(QLatin1String("file:")) ? url.toLocalFile()
                                                                            : argument;
}

} // namespace

namespace {

// The parse both programs share: Usage, PrintHelp or PrintVersion with their text, or Run with
// the positional arguments in files.
EditorArguments parseCommon(const QStringList &arguments, const QString &help, QStringList &files)
{
    QCommandLineParser parser;
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    parser.addOption(helpOption);
    parser.addOption(version);

    EditorArguments result;
    // parse only reports a failure, where process would print and exit by itself. The order of the
    // branches decides a mixed line: an error outranks -h, and -h outranks -v, so "-v -h" prints
    // the help.
    if (!parser.parse(withoutQtOptions(arguments))) {
        result.action = EditorArguments::Action::Usage;
        result.text = parser.errorText() + QLatin1Char('\n') + help;
    } else if (parser.isSet(helpOption)) {
        result.action = EditorArguments::Action::PrintHelp;
        result.text = help;
    } else if (parser.isSet(version)) {
        result.action = EditorArguments::Action::PrintVersion;
        result.text = QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                    QCoreApplication::applicationVersion());
    } else {
        // files is filled on this branch alone; action keeps its default, Run.
        for (const QString &file : parser.positionalArguments())
            files << unitFileOf(file);
    }
    return result;
}

} // namespace

EditorArguments ParseEditorArguments(const QStringList &arguments)
{
    QStringList files;
    EditorArguments result = parseCommon(arguments, usage(), files);
    // More than one file can only come from a Run result, so a help or version answer is never
    // overwritten here.
    if (files.size() > 1) {
        result.action = EditorArguments::Action::Usage;
        result.text
            = QStringLiteral("Open one unit file at a time; %1 were given.\n").arg(files.size())
              + usage();
        return result;
    }
    if (!files.isEmpty())
        result.unitFile = files.constFirst();
    return result;
}

TableArguments ParseTableArguments(const QStringList &arguments)
{
    QStringList paths;
    const EditorArguments common = parseCommon(arguments, tableUsage(), paths);
    // Filled by position: action, folder, files, text, in the order TableArguments declares them.
    TableArguments result{common.action, QString(), QStringList(), common.text};
    if (common.action != EditorArguments::Action::Run)
        return result;
    // This looks at the disk: a path that does not exist is no folder, and so counts as a file
    // here.
    const bool aFolder = std::any_of(
        paths.begin(), paths.end(), [](const QString &path) { return QFileInfo(path).isDir(); });
    // Two folders are refused as well as a folder with a file; any number of files passes.
    if (aFolder && paths.size() > 1) {
        result.action = EditorArguments::Action::Usage;
        result.text
            = QStringLiteral("Give one folder, or unit files, but not both.\n") + tableUsage();
        return result;
    }
    if (aFolder)
        result.folder = paths.constFirst();
    else
        result.files = paths;
    return result;
}

QStringList ArgumentsOf(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

std::optional<int> AnswerWithoutWindow(EditorArguments::Action action, const QString &text)
{
    switch (action) {
    case EditorArguments::Action::PrintHelp:
    case EditorArguments::Action::PrintVersion:
        // The text has to end in a newline of its own, since fputs adds none.
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return 0;
    case EditorArguments::Action::Usage:
        std::fputs(text.toLocal8Bit().constData(), stderr);
        return 2;
    case EditorArguments::Action::Run:
        break;
    }
    return std::nullopt;
}
