#include "ui/StartUp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const std::unique_ptr<EditorWindows> editor = StartEditor();
    return app.exec();
}
