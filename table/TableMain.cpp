#include "table/TableMain.h"

#include "shell/ProgramArguments.h"
#include "table/TableWindow.h"

#include <QApplication>

int TableMain(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("ZarnUnitTable"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZARN_VERSION));

    // Decided before the application object, which would need a display.
    const TableArguments asked = ParseTableArguments(ArgumentsOf(argc, argv));
    if (const std::optional<int> status = AnswerWithoutWindow(asked.action, asked.text))
        return *status;

    QApplication app(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Zarn Unit Table"));
    TableWindow window;
    // What the command line names and cannot be shown is said, and the program ends with 1.
    if (!asked.folder.isEmpty() ? !window.showFolder(asked.folder)
                                : !asked.files.isEmpty() && !window.showFiles(asked.files))
        return 1;
    window.show();
    return app.exec();
}
