// Start-up probe: starts either the editor (through the start-up that main() runs) or, built with
// ZARN_BARE_WINDOW, a bare Qt main window of the same size with one menu. At the main window's
// first paint it prints its peak resident memory in KiB on one line and quits, so that
// bench_startup can time a start-up to the first shown window from the outside.

#ifndef ZARN_BARE_WINDOW
#include "ui/StartUp.h"
#else
#include <QMainWindow>
#include <QMenuBar>
#endif

#include "probe.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    FirstPaint probe;
#ifndef ZARN_BARE_WINDOW
    // The first paint comes from the event loop, after the filter is in place.
    const std::unique_ptr<EditorWindows> editor = StartEditor();
    editor->Form1.installEventFilter(&probe);
#else
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(697, 480);
    window.menuBar()->addMenu(QStringLiteral("Unit"))->addAction(QStringLiteral("Open"));
    window.installEventFilter(&probe);
    window.show();
#endif
    return app.exec();
}
