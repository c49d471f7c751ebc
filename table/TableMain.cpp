#include "table/TableMain.h"

#include "shell/EditorArguments.h"
#include "table/TableWindow.h"

#include <QApplication>

#include <cstdio>

int TableMain(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("ZarnUnitTable"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZARN_VERSION));

    // Decided before the application object, which would need a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const TableArguments asked = ParseTableArguments(arguments);
    switch (asked.action) {
    case EditorArguments::Action::PrintHelp:
    case EditorArguments::Action::PrintVersion:
        std::fputs(asked.text.toLocal8Bit().constData(), stdout);
        return 0;
    case EditorArguments::Action::Usage:
        std::fputs(asked.text.toLocal8Bit().constData(), stderr);
        return 2;
    case EditorArguments::Action::Run:
        break;
    }

    QApplication app(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Zarn Unit Table"));
    TableWindow window;
    if (!asked.folder.isEmpty())
        window.showFolder(asked.folder);
    else if (!asked.files.isEmpty())
        window.showFiles(asked.files);
    window.show();
    return app.exec();
}
