#include "ui/StartUp.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>

std::unique_ptr<EditorWindows> StartEditor(const QString &unitFile)
{
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/app/ZarnUnitEditor.png")));
    // Lets desktops match the windows to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("net.zarn.uniteditor"));

    auto windows = std::make_unique<EditorWindows>();
    windows->Form1.setIconPicker(&windows->Form2);
    windows->Form1.show();
    if (!unitFile.isEmpty()) {
        // From the event loop, so that a message about the file shows over the window.
        TForm1 *form = &windows->Form1;
        QMetaObject::invokeMethod(
            form, [form, unitFile] { form->loadFile(unitFile); }, Qt::QueuedConnection);
    }
    return windows;
}

int EditorMain(int argc, char *argv[])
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
