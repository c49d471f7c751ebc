#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setWindowIcon(QIcon(QStringLiteral(":/app/ZarnUnitEditor.png")));

    // The main window first, then the hidden picker; both live until the run ends.
    TForm1 Form1;
    TForm2 Form2;
    Form1.setIconPicker(&Form2);
    Form1.show();
    return app.exec();
}
