// The program as main() runs it, in-process: EditorMain with a real command line, on the
// offscreen platform. Once the window is up and the start-up's queued work is done, a routine
// that the application object runs at its creation reports which file the window shows and
// ends the event loop.
//   tst_editormain FILE  opens FILE as "ZarnUnitEditor FILE" would; exits 0 when the window
//                        shows it
//   tst_editormain       starts with no file; exits 0 when the window shows none

#include "record/UnitFile.h"
#include "ui/StartUp.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>
#include <vector>

namespace {

QString expectedFile;

// Runs after what the start-up queued: each step queues the next behind it.
void report()
{
    QTimer::singleShot(0, [] {
        QTimer::singleShot(0, [] {
            const auto *cost = qApp->activeWindow()
                                   ? qApp->activeWindow()->findChild<QLineEdit *>("LabeledEdit1")
                                   : nullptr;
            std::printf("file \"%s\", Cost \"%s\"\n",
                        qPrintable(UnitFileName),
                        cost ? qPrintable(cost->text()) : "<no window>");
            QCoreApplication::exit(UnitFileName == expectedFile ? 0 : 1);
        });
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(report)

int main(int argc, char *argv[])
{
    std::vector<char *> arguments{
        argv[0], const_cast<char *>("-platform"), const_cast<char *>("offscreen")};
    if (argc > 1) {
        expectedFile = QString::fromLocal8Bit(argv[1]);
        arguments.push_back(argv[1]);
    }
    arguments.push_back(nullptr);
    return EditorMain(int(arguments.size()) - 1, arguments.data());
}
