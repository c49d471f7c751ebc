#include "ui/StartUp.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("ZarnUnitEditor"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZARN_VERSION));

    // Decided before the application object, which would need a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const EditorArguments asked = ParseEditorArguments(arguments);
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
    const std::unique_ptr<EditorWindows> editor = StartEditor(asked.unitFile);
    return app.exec();
}
