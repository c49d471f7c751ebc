// Mods merged in the table, driven through its menus and keys: the merged values as changes not
// written, a conflict tinted apart and read out with every mod's value, settled by Take From,
// undone as one step, filtered, counted, written keeping the base's value, and saved as the
// resolution that zarn-unit merge takes.

#include "cli/ZarnUnit.h"
#include "support/DesignOffsets.h"
#include "support/PrivateSettings.h"
#include "support/TestFiles.h"
#include "table/MergeModsDialog.h"
#include "table/TableWindow.h"
#include "table/UnitFilterModel.h"
#include "table/UnitTableModel.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

constexpr int CostColumn = 1;

QByteArray sample()
{
    return readFile(QStringLiteral(ZARN_SOURCE_DIR "/examples/sample.wsa"));
}

QByteArray withWord(QByteArray bytes, std::size_t offset, int value)
{
    putWord(bytes, offset, value);
    return bytes;
}

QByteArray withBits(QByteArray bytes, int offset, int bits)
{
    bytes[offset] = char(bytes[offset] | bits);
    return bytes;
}

int wordIn(const QString &path, std::size_t offset)
{
    const QByteArray bytes = readFile(path);
    return quint8(bytes[qsizetype(offset)]) << 8 | quint8(bytes[qsizetype(offset) + 1]);
}

} // namespace

class TestTableMerge : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void aMergeIsShownTintedSettledAndUndone();
    void aWriteWithConflictsLeftKeepsTheBase();
    void theChoicesSaveAsAResolutionThatZarnUnitKeeps();
    void unitsThatAreNotTheBaseAreRefused();
    void theDialogGivesTheModsInOrder();

private:
    QString cell(int row, int column, QAccessible::Text text) const;
    QColor colourOf(int row, int column) const;
    void goTo(int row, int column) const
    {
        window->view()->selectionModel()->setCurrentIndex(window->shownRows().index(row, column),
                                                          QItemSelectionModel::ClearAndSelect);
    }
    QString changeStatus() const { return window->findChild<QLabel *>("ChangeStatus")->text(); }

    QTemporaryDir dir;
    std::unique_ptr<TableWindow> window;
    QStringList failures;
    QList<qsizetype> askedAboutConflicts;
    bool writeWithConflicts = false;
};

// The game (quad.wsa and trike.wsa, both the sample, Cost 300), a copy of it the table shows, and
// two mods: tanks raises trike's Cost to 320, quad's to 440 and adds Palace to trike; infantry sets
// trike's Cost to 310, its Attack to 99, adds Const Yard to it and changes an opaque byte of quad.
void TestTableMerge::init()
{
    UsePrivateSettings();
    QVERIFY(dir.isValid());
    QDir(dir.path()).removeRecursively();
    for (const char *folder : {"game", "units", "tanks", "infantry"}) {
        QDir().mkpath(dir.filePath(folder));
        for (const char *name : {"/quad.wsa", "/trike.wsa"})
            writeFile(dir.filePath(folder) + name, sample());
    }
    writeFile(dir.filePath("tanks/trike.wsa"),
              withBits(withWord(sample(), Offset::Cost, 320), 31, 0x04));
    writeFile(dir.filePath("tanks/quad.wsa"), withWord(sample(), Offset::Cost, 440));
    writeFile(
        dir.filePath("infantry/trike.wsa"),
        withBits(withWord(withWord(sample(), Offset::Cost, 310), Offset::Attack, 99), 30, 0x01));
    QByteArray quad = sample();
    quad[28] = char(0xEE);
    writeFile(dir.filePath("infantry/quad.wsa"), quad);

    window = std::make_unique<TableWindow>();
    failures.clear();
    askedAboutConflicts.clear();
    window->prompts.showFailure = [this](const QString &message) {
        failures << message;
    };
    window->prompts.askAboutChanges = [] {
        return TableWindow::ChangesAnswer::Discard;
    };
    window->prompts.askMods = [this] {
        return ModsToMerge{dir.filePath("game"), {dir.filePath("tanks"), dir.filePath("infantry")}};
    };
    window->prompts.askResolutionToSave = [this] {
        return dir.filePath("r.zur");
    };
    window->prompts.askWriteWithConflicts = [this](qsizetype conflicts) {
        askedAboutConflicts << conflicts;
        return writeWithConflicts;
    };
    QVERIFY(window->showFolder(dir.filePath("units")));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void TestTableMerge::cleanup()
{
    window.reset();
}

QString TestTableMerge::cell(int row, int column, QAccessible::Text text) const
{
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(window->view());
    QAccessibleInterface *cell = view->tableInterface()->cellAt(row, column);
    return cell ? cell->text(text) : QStringLiteral("<no cell>");
}

// The colour in a cell's left edge, half way down, with the selection elsewhere.
QColor TestTableMerge::colourOf(int row, int column) const
{
    const QRect rect = window->view()->visualRect(window->shownRows().index(row, column));
    return window->view()->viewport()->grab(rect).toImage().pixelColor(3, rect.height() / 2);
}

void TestTableMerge::aMergeIsShownTintedSettledAndUndone()
{
    const int attack = 2, prerequisites = 15; // after the file's, in the window's order
    QCOMPARE(window->units().headerData(attack, Qt::Horizontal, Qt::DisplayRole).toString(),
             "Attack");
    window->findChild<QAction *>("MergeMods")->trigger();
    QCOMPARE(failures, QStringList());
    QCOMPARE(window->findChild<QLabel *>("LastAction")->text(),
             "Merged \"tanks\" and \"infantry\" on \"game\": 3 cells changed, 1 conflict left; 1 "
             "change or conflict no cell shows (other bytes, units added or removed) left out: "
             "zarn-unit merge makes them.");
    // quad.wsa row 0, trike.wsa row 1.
    QCOMPARE(cell(0, CostColumn, QAccessible::Name), "Cost of quad.wsa: 440");
    QCOMPARE(cell(1, CostColumn, QAccessible::Name), "Cost of trike.wsa: 300");
    QCOMPARE(cell(1, attack, QAccessible::Name), "Attack of trike.wsa: 99");
    QVERIFY(cell(1, prerequisites, QAccessible::Name).contains("Palace"));
    QVERIFY(cell(1, prerequisites, QAccessible::Name).contains("Const Yard"));
    QCOMPARE(cell(1, CostColumn, QAccessible::Description),
             "Conflict: the base 300, \"tanks\" 320, \"infantry\" 310.");
    QVERIFY(changeStatus().startsWith("1 conflict left; "));

    // To the eye: the conflict red, apart from the blue of a changed cell.
    goTo(0, 0);
    const QColor conflict = colourOf(1, CostColumn), changed = colourOf(0, CostColumn);
    QVERIFY2(conflict.red() - conflict.green() > 50 && conflict.blue() > conflict.green(),
             qPrintable(conflict.name()));
    QVERIFY2(changed.blue() > changed.red(), qPrintable(changed.name()));

    // Take From the tank mod, on the selected conflict.
    goTo(1, CostColumn);
    auto *menu = window->findChild<QMenu *>("TakeFrom");
    QVERIFY(menu->isEnabled());
    QStringList entries;
    for (const QAction *action : menu->actions())
        entries << action->text();
    QCOMPARE(entries, QStringList({"The Base, game", "tanks", "infantry"}));
    window->findChild<QAction *>("TakeFromMod1")->trigger();
    QCOMPARE(failures, QStringList());
    QCOMPARE(cell(1, CostColumn, QAccessible::Name), "Cost of trike.wsa: 320");
    QVERIFY2(cell(1, CostColumn, QAccessible::Description)
                 .startsWith("Conflict settled (from \"tanks\"): the base 300, \"tanks\" 320, "
                             "\"infantry\" 310."),
             qPrintable(cell(1, CostColumn, QAccessible::Description)));
    QVERIFY(!changeStatus().contains("conflict"));
    goTo(0, 0);
    const QColor settled = colourOf(1, CostColumn);
    QVERIFY2(settled.blue() > settled.red(), qPrintable(settled.name()));

    // Ctrl+Z takes the choice back, and then the merge, each one step.
    window->view()->setFocus();
    QTest::keyClick(window->view(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(cell(1, CostColumn, QAccessible::Name), "Cost of trike.wsa: 300");
    QVERIFY(window->units().conflictOpen(1, CostColumn));
    QTest::keyClick(window->view(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(cell(0, CostColumn, QAccessible::Name), "Cost of quad.wsa: 300");
    QCOMPARE(cell(1, attack, QAccessible::Name), "Attack of trike.wsa: 25");
    QCOMPARE(window->units().openConflicts(), 0);
    QVERIFY(!menu->isEnabled());
    QCOMPARE(window->units().changedCells(), 0);
    // And Ctrl+Y makes it again.
    QTest::keyClick(window->view(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(cell(0, CostColumn, QAccessible::Name), "Cost of quad.wsa: 440");
    QCOMPARE(window->units().openConflicts(), 1);

    // Conflicts only: trike alone, quad again once it is off.
    window->findChild<QAction *>("ConflictsOnly")->trigger();
    QCOMPARE(window->shownRows().rowCount(), 1);
    QCOMPARE(window->shownRows().index(0, 0).data().toString(), "trike.wsa");
    window->findChild<QAction *>("ConflictsOnly")->trigger();
    QCOMPARE(window->shownRows().rowCount(), 2);
}

void TestTableMerge::aWriteWithConflictsLeftKeepsTheBase()
{
    window->findChild<QAction *>("MergeMods")->trigger();
    writeWithConflicts = false;
    QVERIFY(!window->write());
    QCOMPARE(askedAboutConflicts, QList<qsizetype>{1});
    QCOMPARE(readFile(dir.filePath("units/quad.wsa")), sample());
    writeWithConflicts = true;
    QVERIFY(window->write());
    QCOMPARE(failures, QStringList());
    QCOMPARE(wordIn(dir.filePath("units/trike.wsa"), Offset::Cost), 300);
    QCOMPARE(wordIn(dir.filePath("units/trike.wsa"), Offset::Attack), 99);
    QCOMPARE(wordIn(dir.filePath("units/quad.wsa"), Offset::Cost), 440);
}

// The table's file named in another case than the base's: the resolution names the base's.
void TestTableMerge::theChoicesSaveAsAResolutionThatZarnUnitKeeps()
{
    QVERIFY(QFile::rename(dir.filePath("units/trike.wsa"), dir.filePath("units/TRIKE.WSA")));
    QVERIFY(window->showFolder(dir.filePath("units")));
    window->findChild<QAction *>("MergeMods")->trigger();
    QCOMPARE(cell(1, CostColumn, QAccessible::Description),
             "Conflict: the base 300, \"tanks\" 320, \"infantry\" 310.");
    goTo(1, CostColumn);
    QVERIFY(window->takeFrom(2)); // infantry
    window->findChild<QAction *>("SaveResolution")->trigger();
    QCOMPARE(failures, QStringList());
    const QString text = QString::fromUtf8(readFile(dir.filePath("r.zur")));
    QVERIFY2(text.endsWith("\n\nunit trike.wsa\nfield Cost\nbase 300\nmod tanks: 320\n"
                           "mod infantry: 310\ntake 310\n\nend\n"),
             qPrintable(text));
    const CommandResult merged = RunZarnUnit({"zarn-unit",
                                              "merge",
                                              dir.filePath("game"),
                                              dir.filePath("tanks"),
                                              dir.filePath("infantry"),
                                              "--into",
                                              dir.filePath("game"),
                                              "--resolve",
                                              dir.filePath("r.zur")});
    QCOMPARE(merged.messages, QStringList{"1 choice kept."});
    QCOMPARE(merged.status, 0);
    QCOMPARE(wordIn(dir.filePath("game/trike.wsa"), Offset::Cost), 310);
}

void TestTableMerge::unitsThatAreNotTheBaseAreRefused()
{
    UnitTableModel &units = window->units();
    QVERIFY(units.setData(units.index(1, CostColumn), "333"));
    const int steps = units.history().count();
    window->findChild<QAction *>("MergeMods")->trigger();
    QCOMPARE(failures,
             QStringList{"\"trike.wsa\" in the table is not the base's \"trike.wsa\".\nNothing was "
                         "merged: a merge lands on the base's units, and 1 of the table's differ "
                         "from \""
                         + QDir::toNativeSeparators(dir.filePath("game"))
                         + "\". Open the base, or a copy of it, first."});
    QCOMPARE(units.history().count(), steps);
    QCOMPARE(units.openConflicts(), 0);
}

void TestTableMerge::theDialogGivesTheModsInOrder()
{
    MergeModsDialog dialog(dir.filePath("game"));
    QStringList answers{dir.filePath("tanks"), dir.filePath("infantry")};
    dialog.askFolder = [&](const QString &title) {
        return title == "Add a Mod Folder" ? answers.takeFirst() : QString();
    };
    dialog.askPatch = [&] {
        return dir.filePath("mod.zup");
    };
    auto *ok = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    QVERIFY(!ok->isEnabled());
    dialog.findChild<QPushButton *>("AddModFolder")->click();
    QVERIFY(ok->isEnabled());
    dialog.findChild<QPushButton *>("AddModFolder")->click();
    dialog.findChild<QPushButton *>("AddModPatch")->click();
    dialog.findChild<QPushButton *>("MoveModUp")->click(); // the patch before infantry
    const ModsToMerge chosen = dialog.chosen();
    QCOMPARE(chosen.base, dir.filePath("game"));
    QCOMPARE(
        chosen.mods,
        QStringList({dir.filePath("tanks"), dir.filePath("mod.zup"), dir.filePath("infantry")}));
    dialog.findChild<QListWidget *>("Mods")->setCurrentRow(0);
    dialog.findChild<QPushButton *>("RemoveMod")->click();
    QCOMPARE(dialog.chosen().mods.size(), 2);
}

QTEST_MAIN(TestTableMerge)
#include "tst_tablemerge.moc"
