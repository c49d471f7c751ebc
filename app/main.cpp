#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setWindowIcon(QIcon(QStringLiteral(":/app/ZarnUnitEditor.png")));
    // Lets desktops match the windows to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("net.zarn.uniteditor"));

    // The main window first, then the hidden picker; both live until the run ends.
    TForm1 Form1;
    TForm2 Form2;
    Form1.setIconPicker(&Form2);
    Form1.show();
    return app.exec();
}
