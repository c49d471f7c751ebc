// The program as main() runs it, in-process: EditorMain with a real command line, on the
// offscreen platform. Once the window is up and the start-up's queued work is done, a routine
// that the application object runs at its creation reports which file the window shows, and
// the text of any message box, which it closes, then ends the event loop.
//   tst_editormain FILE  runs "ZarnUnitEditor FILE"; exits 0 when the window shows FILE
//   tst_editormain       runs "ZarnUnitEditor"; exits 0 when the window shows no file
// It prints "file "PATH", Cost "TEXT"" and, for a message box, "box "TEXT"", for the test's
// pattern; the editor's own line on standard error comes with them.

#include "record/UnitFile.h"
#include "ui/StartUp.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <vector>

namespace {

QString expectedFile;

void finish()
{
    const QLineEdit *cost = nullptr;
    for (const QWidget *window : QApplication::topLevelWidgets()) {
        if (!cost)
            cost = window->findChild<QLineEdit *>("LabeledEdit1");
    }
    std::printf("file \"%s\", Cost \"%s\"\n",
                qPrintable(UnitFileName),
                cost ? qPrintable(cost->text()) : "<no window>");
    std::fflush(stdout);
    QCoreApplication::exit(UnitFileName == expectedFile ? 0 : 1);
}

// Queued behind the start-up's own work; a message box it opened is read and closed first.
void report()
{
    QTimer::singleShot(0, [] {
        QTimer::singleShot(0, [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                std::printf("box \"%s\"\n", qPrintable(box->text()));
                std::fflush(stdout);
                box->accept();
                QTimer::singleShot(0, finish);
                return;
            }
            finish();
        });
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(report)

int main(int argc, char *argv[])
{
    std::vector<char *> arguments{
        argv[0], const_cast<char *>("-platform"), const_cast<char *>("offscreen")};
    if (argc > 1)
        arguments.push_back(argv[1]);
    if (argc > 2)
        expectedFile = QString::fromLocal8Bit(argv[2]); // where the file is taken to be
    else if (argc > 1)
        expectedFile = QString::fromLocal8Bit(argv[1]);
    arguments.push_back(nullptr);
    return EditorMain(int(arguments.size()) - 1, arguments.data());
}
