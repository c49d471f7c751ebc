// Takes the README's screenshots on a running X display: the editor with a unit file loaded,
// Cost and the icon changed, and the icon picker open beside it; and Zarn Unit Table on a folder
// of units, two of them changed.
//
// Usage: screenshots UNIT_FILE UNIT_FOLDER OUTPUT_FOLDER

#include "table/TableWindow.h"
#include "table/UnitTableModel.h"
#include "ui/StartUp.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {

// The area of the screen that the given windows cover, frames included, with a margin.
QRect areaOf(std::initializer_list<QWidget *> windows)
{
    QRect area;
    for (QWidget *w : windows)
        area |= w->frameGeometry();
    return area.adjusted(-8, -8, 8, 8);
}

bool saveShot(const QRect &area, const QString &path)
{
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(
        0, area.x(), area.y(), area.width(), area.height());
    if (!shot.save(path)) {
        std::fprintf(stderr, "screenshots: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(QDir::toNativeSeparators(path)));
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: screenshots UNIT_FILE UNIT_FOLDER OUTPUT_FOLDER\n");
        return 2;
    }
    const QString unitFile = QFile::decodeName(argv[1]);
    const QString unitFolder = QFile::decodeName(argv[2]);
    const QDir out(QFile::decodeName(argv[3]));

    const std::unique_ptr<EditorWindows> editor = StartEditor();
    TableWindow table;
    table.prompts.askAboutChanges = [] {
        return TableWindow::ChangesAnswer::Discard;
    };
    TForm1 &form1 = editor->Form1;
    TForm2 &form2 = editor->Form2;
    form1.prompts.showFailure = [](const QString &message) {
        std::fprintf(stderr, "screenshots: %s\n", qPrintable(message));
        QCoreApplication::exit(1);
    };
    if (!form1.loadFile(unitFile))
        return 1;
    // One edit, as a user would type it, and a picked icon, so that the pictures show what a
    // change looks like: a caption in bold, and the ring around the preview.
    form1.LabeledEdit1->setText(QStringLiteral("330"));
    emit form1.LabeledEdit1->textEdited(form1.LabeledEdit1->text());
    form1.Image2Click();
    form2.PickIconCell(30);

    bool ok = true;
    QTimer::singleShot(1000, &app, [&] {
        ok &= saveShot(areaOf({&form1}), out.filePath("editor.png"));
        form1.Image2Click();
        form2.move(form1.frameGeometry().right() + 12, form1.y());
        // The keyboard cursor one picture on from the framed current one.
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QCoreApplication::sendEvent(&form2, &right);
        QTimer::singleShot(1000, &app, [&] {
            ok &= saveShot(areaOf({&form1, &form2}), out.filePath("picker.png"));
            form1.hide();
            form2.hide();
            // The table on the folder: every tank 10 % dearer, as a balance pass begins.
            table.showFolder(unitFolder);
            UnitTableModel &units = table.units();
            for (int row = 0; row < units.rowCount(); ++row) {
                if (units.path(row).contains(QLatin1String("tank"))) {
                    const QModelIndex cost = units.index(row, 1);
                    units.setData(cost, QString::number(cost.data().toInt() * 11 / 10));
                }
            }
            table.resize(1180, 330);
            table.move(40, 40);
            table.show();
            QTimer::singleShot(1000, &app, [&] {
                ok &= saveShot(areaOf({&table}), out.filePath("table.png"));
                QCoreApplication::exit(ok ? 0 : 1);
            });
        });
    });
    return app.exec();
}
