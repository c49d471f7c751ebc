// Takes the README's screenshots on a running X display: the editor with a unit file loaded,
// Cost and the icon changed, and the icon picker open beside it; Zarn Unit Table on a folder of
// units, two of them changed; and the table on a copy of that folder compared with the folder,
// a balance pass begun, with its history beside it; and two mods of the folder merged on a copy
// of it, their conflict tinted.
//
// Usage: screenshots UNIT_FILE UNIT_FOLDER OUTPUT_FOLDER

#include "cli/ZarnUnit.h"
#include "table/BulkEditDialog.h"
#include "table/ChartDock.h"
#include "table/TableWindow.h"
#include "table/UnitFilterModel.h"
#include "table/UnitTableModel.h"
#include "ui/StartUp.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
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

// A copy of the folder's units in to, each file's path.
QStringList copyUnits(const QString &folder, const QString &to)
{
    QStringList files;
    QDir().mkpath(to);
    for (const QString &unit : QDir(folder).entryList({QStringLiteral("*.wsa")}, QDir::Files)) {
        const QString path = QDir(to).filePath(unit);
        if (!QFile::copy(QDir(folder).filePath(unit), path))
            return {};
        files << path;
    }
    return files;
}

// Two mods of the folder merged on a copy of it, as the README's worked merge makes them: the
// tanks mod makes the tank dearer and adds Palace to it, the infantry mod makes it stronger and
// adds Outpost, and the two set the trike's Cost apart, the conflict tinted red.
// A window of the table's for the next picture, kept until the program ends; a failure ends it.
TableWindow *newTableWindow(const TableWindow &after)
{
    auto *table = new TableWindow;
    table->prompts.askAboutChanges = [] {
        return TableWindow::ChangesAnswer::Discard;
    };
    table->prompts.showFailure = [](const QString &message) {
        std::fprintf(stderr, "screenshots: %s\n", qPrintable(message));
        QCoreApplication::exit(1);
    };
    table->move(after.pos());
    return table;
}

bool setFields(const QString &file, const QStringList &changes)
{
    return RunZarnUnit(QStringList{QStringLiteral("zarn-unit"), QStringLiteral("set"), file}
                       + changes)
               .status
           == 0;
}

// A balance pass seen: a copy of the army with the tank cheaper, the siege tank's attack and the
// quad's health raised, charted as Cost against a strength formula beside the army as shipped;
// the harvester, which does not fight, stands apart below the line.
bool chartShot(TableWindow &table, const QString &folder, const QString &path, QApplication &app)
{
    static QTemporaryDir copy;
    const QStringList files = copyUnits(folder, copy.path());
    if (files.isEmpty() || !setFields(copy.filePath(QStringLiteral("tank.wsa")), {"Cost=640"})
        || !setFields(copy.filePath(QStringLiteral("siege-tank.wsa")), {"Attack=120"})
        || !setFields(copy.filePath(QStringLiteral("quad.wsa")), {"Health points=200"}))
        return false;
    if (!table.showFiles(files) || !table.compareWith(folder)
        || !table.addComputedColumn(QStringLiteral("Strength"),
                                    QStringLiteral("sqrt(Attack * \"Health points\")")))
        return false;
    table.findChild<QAction *>(QStringLiteral("ShowChart"))->trigger();
    table.chart().setColumns(1, table.units().columnCount() - 1);
    table.view()->setCurrentIndex(table.shownRows().index(0, 0));
    table.resize(1180, 820);
    table.resizeDocks({&table.chart()}, {560}, Qt::Vertical);
    table.show();
    QTimer::singleShot(1000, &app, [&table, path] {
        const bool saved = saveShot(areaOf({&table}), path);
        QCoreApplication::exit(saved ? 0 : 1);
    });
    return true;
}

bool mergeShot(TableWindow &table, const QString &folder, const QString &path, QApplication &app)
{
    static QTemporaryDir mods;
    const QString tanks = mods.filePath(QStringLiteral("tanks"));
    const QString infantry = mods.filePath(QStringLiteral("infantry"));
    const QStringList files = copyUnits(folder, mods.filePath(QStringLiteral("copy")));
    if (files.isEmpty() || copyUnits(folder, tanks).isEmpty()
        || copyUnits(folder, infantry).isEmpty())
        return false;
    const auto set = setFields;
    if (!set(tanks + QStringLiteral("/tank.wsa"),
             {QStringLiteral("Cost=880"), QStringLiteral("Prerequisites+=Palace")})
        || !set(tanks + QStringLiteral("/trike.wsa"), {QStringLiteral("Cost=320")})
        || !set(infantry + QStringLiteral("/tank.wsa"),
                {QStringLiteral("Attack=40"), QStringLiteral("Prerequisites+=Outpost")})
        || !set(infantry + QStringLiteral("/trike.wsa"), {QStringLiteral("Cost=310")}))
        return false;
    // Files, not the folder: the title bar then names no temporary folder.
    if (!table.showFiles(files) || !table.mergeMods(folder, {tanks, infantry}))
        return false;
    UnitTableModel &units = table.units();
    for (int row = 0; row < units.rowCount(); ++row) {
        if (units.path(row).endsWith(QLatin1String("/trike.wsa")))
            // Its file's name, so that the conflict's tint beside it shows unselected.
            table.view()->setCurrentIndex(table.shownRows().mapFromSource(units.index(row, 0)));
    }
    table.historyAction->trigger();
    table.resize(1180, 360);
    table.show();
    QTimer::singleShot(1000, &app, [&table, folder, path, &app] {
        const bool saved = saveShot(areaOf({&table}), path);
        table.hide();
        if (!saved
            || !chartShot(*newTableWindow(table),
                          folder,
                          QFileInfo(path).dir().filePath(QStringLiteral("chart.png")),
                          app))
            QCoreApplication::exit(1);
    });
    return true;
}

// The table on a copy of the folder, compared with the folder itself: the wheeled units' Cost
// raised by 10 % as one step, the trike's put back to its reference, the history shown; then
// the merge.
bool compareShot(TableWindow &table, const QString &folder, const QString &path, QApplication &app)
{
    static QTemporaryDir copy;
    const QStringList files = copyUnits(folder, copy.path());
    if (files.isEmpty())
        return false;
    // Files, not the folder: the title bar then names no temporary folder.
    if (!table.showFiles(files) || !table.compareWith(folder))
        return false;
    UnitTableModel &units = table.units();
    QList<UnitTableModel::CellChange> changes;
    int trike = -1;
    for (int row = 0; row < units.rowCount(); ++row) {
        if (units.index(row, 14).data().toString() == QLatin1String("Wheeled"))
            changes.append({row, 1, FieldChange::Multiply, QStringLiteral("110%")});
        if (units.path(row).endsWith(QLatin1String("/trike.wsa")))
            trike = row;
    }
    const UnitTableModel::Plan plan = units.plan(changes);
    units.apply(plan,
                BulkEditDialog::stepText(FieldChange::Multiply, QStringLiteral("110%"), plan));
    table.view()->setCurrentIndex(table.shownRows().mapFromSource(units.index(trike, 1)));
    table.resetToReferenceAction->trigger();
    table.historyAction->trigger();
    table.view()->setCurrentIndex(table.shownRows().index(0, 0));
    table.resize(1180, 360);
    table.show();
    QTimer::singleShot(1000, &app, [&table, folder, path, &app] {
        TableWindow *merged = newTableWindow(table);
        const bool saved = saveShot(areaOf({&table}), path);
        table.hide();
        if (!saved
            || !mergeShot(
                *merged, folder, QFileInfo(path).dir().filePath(QStringLiteral("merge.png")), app))
            QCoreApplication::exit(1);
    });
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
    // The table's columns as they come, whatever layout this machine's user keeps.
    QStandardPaths::setTestModeEnabled(true);
    QSettings(QStringLiteral("Zarn"), QStringLiteral("ZarnUnitTable")).clear();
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
            table.resize(1180, 420);
            table.move(40, 40);
            table.show();
            // With the captions' menu of columns open, as a right click opens it.
            auto *columns = table.findChild<QMenu *>(QStringLiteral("ColumnsMenu"));
            QTimer::singleShot(1000, &app, [&, columns] {
                QHeaderView *header = table.view()->horizontalHeader();
                columns->popup(header->mapToGlobal(
                    QPoint(header->sectionViewportPosition(8) + 20, header->height() / 2)));
                QTimer::singleShot(1000, &app, [&, columns] {
                    ok &= saveShot(areaOf({&table, columns}), out.filePath("table.png"));
                    columns->hide();
                    ok &= compareShot(table, unitFolder, out.filePath("compare.png"), app);
                    if (!ok)
                        QCoreApplication::exit(1);
                });
            });
        });
    });
    return app.exec();
}
