#include "ui/StartUp.h"

#include <QGuiApplication>
#include <QIcon>

std::unique_ptr<EditorWindows> StartEditor()
{
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/app/ZarnUnitEditor.png")));
    // Lets desktops match the windows to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("net.zarn.uniteditor"));

    auto windows = std::make_unique<EditorWindows>();
    windows->Form1.setIconPicker(&windows->Form2);
    windows->Form1.show();
    return windows;
}
