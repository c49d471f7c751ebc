#include "table/TableMain.h"

#include "shell/EditorArguments.h"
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
    if (!asked.folder.isEmpty())
        window.showFolder(asked.folder);
    else if (!asked.files.isEmpty())
        window.showFiles(asked.files);
    window.show();
    return app.exec();
}
