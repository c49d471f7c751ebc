/*
 * Turns the command line into an EditorArguments: an action, the text that goes with it, and the
 * unit file to open. Qt's own options are dropped first, since the parser would reject them as
 * unknown; then help, version and the number of files are judged in that order, and the first that
 * applies decides the result. Nothing is printed and the process is not ended here; that is left
 * to the caller. It needs no application object, but the version text uses the application's name
 * and version, so these must be set beforehand.
 */
#include "shell/EditorArguments.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QUrl>

#include <algorithm>
#include <iterator>

namespace {

// Options that QGuiApplication and QApplication take for themselves, and whether each takes a
// value; they are passed over here and left to the application object.
struct QtOption
{
    const char *name;
    bool takesValue;
};

// Names stand without dashes, as withoutQtOptions compares them. A wrong takesValue would either
// swallow the file argument or leave an option's value behind to be taken for a file.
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
        // The first argument is the program's name, which is kept because the parser skips it.
        if (i > 0 && name.startsWith(QLatin1Char('-'))) {
            // One dash or two are treated alike: -style and --style both become style.
            name.remove(0, name.startsWith(QLatin1String("--")) ? 2 : 1);
            const auto option
                = std::find_if(std::begin(QtOptions), std::end(QtOptions), [&](const QtOption &o) {
                      return name == QLatin1String(o.name);
                  });
            if (option != std::end(QtOptions)) {
                // Steps over the value too: from "editor -style fusion a.unit", "editor a.unit" is
                // left. If the value is absent at the end, the index just passes the end and the
                // loop stops.
                i += option->takesValue ? 1 : 0;
                continue;
            }
        }
        kept << arguments[i];
    }
    return kept;
}

// Written out here rather than by QCommandLineParser, whose text needs an application object.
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

EditorArguments ParseEditorArguments(const QStringList &arguments)
{
    QCommandLineParser parser;
    // The descriptions are empty because usage() holds the help text; an option added here must be
    // added there by hand.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    parser.addOption(help);
    parser.addOption(version);

    EditorArguments result;
    // parse only reports an error, where process would print it and exit by itself.
    if (!parser.parse(withoutQtOptions(arguments))) {
        result.action = EditorArguments::Action::Usage;
        result.text = parser.errorText() + QLatin1Char('\n') + usage();
        return result;
    }
    // Asked before the version and the file count, so -h wins even beside -v or two files.
    if (parser.isSet(help)) {
        result.action = EditorArguments::Action::PrintHelp;
        result.text = usage();
        return result;
    }
    if (parser.isSet(version)) {
        result.action = EditorArguments::Action::PrintVersion;
        result.text = QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                    QCoreApplication::applicationVersion());
        return result;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        result.action = EditorArguments::Action::Usage;
        result.text
            = QStringLiteral("Open one unit file at a time; %1 were given.\n").arg(files.size())
              + usage();
        return result;
    }
    // With no file given, unitFile and the action keep their defaults.
    if (!files.isEmpty())
        result.unitFile = unitFileOf(files.constFirst());
    return result;
}
