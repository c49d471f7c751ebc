// The program as main() runs it, in-process: TableMain with a real command line, on the
// offscreen platform. A routine that the application object runs at its creation reports, once
// the event loop turns, the text of any message box (which it closes) or else the window's
// title and status line, and ends the event loop; the exit status is TableMain's.
//   tablemain_probe [ARGUMENT...]   runs "ZarnUnitTable ARGUMENT..."
// It prints "box "TEXT", titled "TITLE"" or "window "TITLE", shown "STATUS"" for the test to read;
// the program's own line on standard error comes with them.

#include "table/TableMain.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <vector>

namespace {

void report()
{
    QTimer::singleShot(0, [] {
        QTimer::singleShot(0, [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                std::printf("box \"%s\", titled \"%s\"\n",
                            qPrintable(box->text()),
                            qPrintable(box->windowTitle()));
                std::fflush(stdout);
                box->accept();
                return;
            }
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (auto *main = qobject_cast<QMainWindow *>(window)) {
                    const auto *shown = main->findChild<QLabel *>("ShownStatus");
                    std::printf("window \"%s\", shown \"%s\"\n",
                                qPrintable(main->windowTitle()),
                                shown ? qPrintable(shown->text()) : "<none>");
                    std::fflush(stdout);
                }
            }
            QCoreApplication::exit(0);
        });
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(report)

int main(int argc, char *argv[])
{
    std::vector<char *> arguments{
        argv[0], const_cast<char *>("-platform"), const_cast<char *>("offscreen")};
    for (int i = 1; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    return TableMain(int(arguments.size()) - 1, arguments.data());
}
