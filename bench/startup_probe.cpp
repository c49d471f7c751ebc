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

#include <QApplication>
#include <QFile>

#include <cstdio>

namespace {

long peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    // Files under /proc report no size, so read them whole rather than to atEnd().
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Reports the first paint of the window it watches, then ends the run.
class FirstPaint : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !reported) {
            reported = true;
            std::printf("%ld\n", peakResidentKiB());
            std::fflush(stdout);
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool reported = false;
};

} // namespace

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
