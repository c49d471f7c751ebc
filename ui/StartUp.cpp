#include "ui/StartUp.h"

#include <QApplication>
#include <QIcon>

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
    const EditorArguments asked = ParseEditorArguments(ArgumentsOf(argc, argv));
    if (const std::optional<int> status = AnswerWithoutWindow(asked.action, asked.text))
        return *status;

    QApplication app(argc, argv);
    const std::unique_ptr<EditorWindows> editor = StartEditor(asked.unitFile);
    return app.exec();
}
