// The table's patches, driven through its menu: its changes saved as a patch that zarn-unit
// applies, and a patch previewed line by line, refused while a conflict stands, and applied as
// one step of the history that Write writes.

#include "batch/UnitPatch.h"
#include "cli/ZarnUnit.h"
#include "support/DesignOffsets.h"
#include "support/PrivateSettings.h"
#include "support/TestFiles.h"
#include "table/TableWindow.h"
#include "table/UnitTableModel.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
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

// The word is stored high byte first: 330 is 0x014A, so the bytes 0x01 and 0x4A give 1 << 8 |
// 0x4A. The casts to quint8 keep a byte of 0x80 or more from turning negative. The file must reach
// past Offset::Cost + 1.
int costIn(const QString &path)
{
    const QByteArray bytes = readFile(path);
    return quint8(bytes[Offset::Cost]) << 8 | quint8(bytes[Offset::Cost + 1]);
}

// The sample with Cost 330 and Palace (byte 31, bit 2) added.
QByteArray dearerWithPalace()
{
    QByteArray bytes = sample();
    putWord(bytes, Offset::Cost, 330);
    // The OR leaves the byte's other bits as the sample has them.
    bytes[31] = char(bytes[31] | 0x04);
    return bytes;
}

} // namespace

// Each test begins with two identical units, quad.wsa in row 0 and trike.wsa in row 1, both with
// Cost 300. The window's questions are answered from the fields below instead of by boxes.
class TestTablePatch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void theChangesSavedAsAPatchApplyWithZarnUnit();
    void againstTheReferenceThePatchHoldsEveryByte();
    void aConflictIsShownAndNothingCanBeApplied();
    void anAppliedPatchIsOneStepThatWriteWrites();
    void aFileNewWhileThePreviewIsOpenMovesNoChange();
    void whatTheTableCannotHoldIsLeftToZarnUnit();
    void aBrokenPatchIsRefusedWithItsLines();

private:
    QDialog *previewOf(const QString &patch);
    // One folder serves the whole run; init() empties it for each test.
    QTemporaryDir dir;
    std::unique_ptr<TableWindow> window;
    // The messages the window would show in a box, in order. A test that expects none compares
    // this with an empty list.
    QStringList failures;
    // The answer to both file prompts, read when the prompt is called, so it must be set before
    // the menu action is triggered.
    QString patchFile;
};

void TestTablePatch::init()
{
    UsePrivateSettings();
    QVERIFY(dir.isValid());
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.filePath("units"));
    for (const char *name : {"quad.wsa", "trike.wsa"})
        writeFile(dir.filePath("units/") + name, sample());
    window = std::make_unique<TableWindow>();
    failures.clear();
    window->prompts.showFailure = [this](const QString &message) {
        failures << message;
    };
    window->prompts.askAboutChanges = [] {
        return TableWindow::ChangesAnswer::Discard;
    };
    window->prompts.askPatchToSave = [this] {
        return patchFile;
    };
    window->prompts.askPatchToApply = [this] {
        return patchFile;
    };
    QVERIFY(window->showFolder(dir.filePath("units")));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

// The window goes before the next init() deletes the folder that it shows.
void TestTablePatch::cleanup()
{
    window.reset();
}

// Opens "Apply Patch…" on the file, as the menu does, and gives the preview once it shows.
QDialog *TestTablePatch::previewOf(const QString &patch)
{
    patchFile = patch;
    // The action and the dialog bear the same object name, "ApplyPatch"; the type given to
    // findChild() tells them apart.
    window->findChild<QAction *>("ApplyPatch")->trigger();
    // When the patch is refused no dialog is found, and the caller gets nullptr; the reasons are
    // then in failures.
    auto *dialog = window->findChild<QDialog *>("ApplyPatch");
    // Shown at once: open() shows a dialog before it returns.
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

void TestTablePatch::theChangesSavedAsAPatchApplyWithZarnUnit()
{
    UnitTableModel &units = window->units();
    // Row 1 is trike.wsa, whose Cost goes from 300 to 330; quad.wsa stays as it was read.
    QVERIFY(units.setData(units.index(1, CostColumn), "330"));
    patchFile = dir.filePath("mine.zup");
    window->findChild<QAction *>("SaveChangesAsPatch")->trigger();
    QCOMPARE(failures, QStringList());
    const QString text = QString::fromUtf8(readFile(patchFile));
    QVERIFY2(text.startsWith("zarn-unit patch 1\n"), qPrintable(text));
    // The digest is that of the file before the edit, the bytes the change starts from, and not of
    // the edited unit.
    QVERIFY2(text.contains("\nunit trike.wsa\nsha256 " + Sha256(sample()).toHex() + ' '),
             qPrintable(text));
    QVERIFY2(text.contains("\nCost: 300 -> 330\n\nend\n"), qPrintable(text));
    QVERIFY(!text.contains("quad.wsa")); // unchanged: not in the patch

    // The patch lands on a clean copy as the table's edit would have.
    QDir().mkpath(dir.filePath("clean"));
    writeFile(dir.filePath("clean/trike.wsa"), sample());
    // The command line's code runs inside this process, so its messages can be compared directly;
    // an empty list means that it had nothing to object to.
    const CommandResult applied
        = RunZarnUnit({"zarn-unit", "apply", patchFile, dir.filePath("clean")});
    QCOMPARE(applied.messages, QStringList());
    QCOMPARE(costIn(dir.filePath("clean/trike.wsa")), 330);
    // The table's own files are as they were: its edit is still to write.
    QCOMPARE(readFile(dir.filePath("units/trike.wsa")), sample());
    // Saving a patch does not count as writing: the row stays marked as changed.
    QVERIFY(units.rowChanged(1));

    // Nothing to save is said, and no file made.
    QVERIFY(units.setData(units.index(1, CostColumn), "300"));
    // With Cost back at 300 the cell equals the file again, so no change is left although two
    // edits were made.
    patchFile = dir.filePath("none.zup");
    window->findChild<QAction *>("SaveChangesAsPatch")->trigger();
    QCOMPARE(failures,
             QStringList{"No patch was written: no unit has a change that is not written."});
    QVERIFY(!QFile::exists(patchFile));
}

// Compared with a reference, the patch goes from it to the table's units, whole: their tails,
// a unit only the table has, and one only the reference has.
void TestTablePatch::againstTheReferenceThePatchHoldsEveryByte()
{
    // The reference differs from the table in three ways: its trike.wsa has eight more bytes at
    // the end, harvester.wsa is only there, and quad.wsa is only in the table.
    QDir().mkpath(dir.filePath("game"));
    writeFile(dir.filePath("game/trike.wsa"), sample() + "old tail");
    writeFile(dir.filePath("game/harvester.wsa"), sample());
    // From here on the reference is what a saved patch starts from, in place of the files as read;
    // without it this test would have no change to save.
    QVERIFY(window->compareWith(dir.filePath("game")));
    patchFile = dir.filePath("mod.zup");
    QVERIFY(window->savePatch(patchFile));
    QCOMPARE(failures, QStringList());

    // Applied to a copy of the reference, it gives the table's units byte for byte.
    QDir().mkpath(dir.filePath("copy"));
    writeFile(dir.filePath("copy/trike.wsa"), sample() + "old tail");
    writeFile(dir.filePath("copy/harvester.wsa"), sample());
    QCOMPARE(RunZarnUnit({"zarn-unit", "apply", patchFile, dir.filePath("copy")}).messages,
             QStringList());
    // Here harvester.wsa has been removed and quad.wsa added. The outer parentheses keep the comma
    // inside the braces from splitting the macro's arguments.
    QCOMPARE(QDir(dir.filePath("copy")).entryList(QDir::Files),
             (QStringList{"quad.wsa", "trike.wsa"}));
    QCOMPARE(readFile(dir.filePath("copy/trike.wsa")), sample());
    QCOMPARE(readFile(dir.filePath("copy/quad.wsa")), sample());
}

void TestTablePatch::aConflictIsShownAndNothingCanBeApplied()
{
    // Both units get the same two changes, Cost from 300 to 330 and Palace added.
    writeFile(dir.filePath("p.zup"),
              PatchText({{PatchBetween("quad.wsa", sample(), dearerWithPalace()),
                          PatchBetween("trike.wsa", sample(), dearerWithPalace())}}));
    UnitTableModel &units = window->units();
    // 310 is neither the 300 that the patch expects nor the 330 that it sets, which makes this a
    // conflict and not a change already applied.
    QVERIFY(units.setData(units.index(0, CostColumn), "310")); // quad, as another mod left it
    QDialog *dialog = previewOf(dir.filePath("p.zup"));
    QVERIFY(dialog);
    auto *preview = dialog->findChild<QTableView *>("Preview");
    QAbstractItemModel *lines = preview->model();
    // Two changes for each of two units: rows 0 and 1 are quad's, rows 2 and 3 trike's.
    QCOMPARE(lines->rowCount(), 4);
    const QStringList conflict{
        "quad.wsa", "Cost", "310", "300", "330", "Conflict: it holds 310; the patch expects 300."};
    // The columns are the unit, the field, what the table holds, what the patch expects, what it
    // sets, and the state of the line.
    for (int c = 0; c < 6; ++c)
        QCOMPARE(lines->index(0, c).data().toString(), conflict[c]);
    const QStringList change{
        "trike.wsa", "Prerequisites", "without Palace", "without Palace", "with Palace", "Change"};
    for (int c = 0; c < 6; ++c)
        QCOMPARE(lines->index(3, c).data().toString(), change[c]);
    QCOMPARE(dialog->findChild<QLabel *>("Summary")->text(),
             "\"" + QDir::toNativeSeparators(dir.filePath("p.zup"))
                 + "\": 3 changes in 2 units; 1 conflict. Nothing can be applied while a "
                   "conflict or a change the table cannot make stands.");
    // One conflict out of four lines is enough to bar the other three, so a patch cannot be
    // applied by halves.
    QVERIFY(!dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->isEnabled());

    // A screen reader hears each cell of the line, and sees the conflict tinted red, the change
    // amber.
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(preview);
    QVERIFY(table && table->tableInterface());
    QCOMPARE(table->tableInterface()->cellAt(0, 5)->text(QAccessible::Name),
             QStringLiteral("Conflict: it holds 310; the patch expects 300."));
    const QImage shot = preview->viewport()->grab().toImage();
    // The grabbed picture may have more pixels than the viewport has units, so the centre is
    // scaled by their ratio: at a ratio of 2, x 50 is read at pixel 100.
    const auto colourAt = [&](int row) {
        const QRect cell = preview->visualRect(lines->index(row, 1));
        return shot.pixelColor(cell.center().x() * shot.width() / preview->viewport()->width(),
                               cell.center().y() * shot.height() / preview->viewport()->height());
    };
    const QColor red = colourAt(0), amber = colourAt(3);
    // Red must stand at least 41 above both green and blue. Amber has a good share of green too,
    // so it is told from red by its green standing well above its blue.
    QVERIFY2(red.red() > red.green() + 40 && red.red() > red.blue() + 40, qPrintable(red.name()));
    QVERIFY2(amber.red() > amber.blue() + 40 && amber.green() > amber.blue() + 20,
             qPrintable(amber.name()));
    QTest::keyClick(dialog, Qt::Key_Escape);
    // A closed dialog is still found until it is destroyed, so the wait lets the event loop run
    // until it is gone.
    QTRY_VERIFY(!window->findChild<QDialog *>("ApplyPatch"));
    QCOMPARE(units.history().count(), 1); // only the edit
}

void TestTablePatch::anAppliedPatchIsOneStepThatWriteWrites()
{
    writeFile(dir.filePath("p.zup"),
              PatchText({{PatchBetween("quad.wsa", sample(), dearerWithPalace()),
                          PatchBetween("trike.wsa", sample(), dearerWithPalace())}}));
    UnitTableModel &units = window->units();
    // Trike's Cost already has the patch's new value, so of its two changes only Palace remains to
    // be made.
    QVERIFY(units.setData(units.index(1, CostColumn), "330")); // trike has one of them already
    QDialog *dialog = previewOf(dir.filePath("p.zup"));
    QVERIFY(dialog);
    // Row 2 is trike's Cost, after quad's two lines. Such a line does not bar the rest, as the
    // enabled button shows.
    QCOMPARE(dialog->findChild<QTableView *>("Preview")->model()->index(2, 5).data().toString(),
             QStringLiteral("Already applied"));
    QPushButton *ok = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    QVERIFY(ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
    QTRY_VERIFY(!window->findChild<QDialog *>("ApplyPatch"));
    // The edit made by hand is one step; the whole patch, with changes in two units, is the
    // second.
    QCOMPARE(units.history().count(), 2);
    QCOMPARE(units.history().text(1), QStringLiteral("Apply p.zup"));
    QCOMPARE(units.index(0, CostColumn).data().toString(), QStringLiteral("330"));
    QVERIFY(units.index(0, 15).data().toString().contains("Palace"));
    QCOMPARE(readFile(dir.filePath("units/quad.wsa")), sample()); // not written yet

    QVERIFY(window->write());
    QCOMPARE(readFile(dir.filePath("units/quad.wsa")), dearerWithPalace());
    QCOMPARE(readFile(dir.filePath("units/trike.wsa")), dearerWithPalace());
    // One undo takes back the whole patch in the table, even after Write; the files on disk keep
    // what was written.
    units.history().undo();
    QCOMPARE(units.index(0, CostColumn).data().toString(), QStringLiteral("300"));
}

// The rows move under an open preview: each change still reaches its own unit.
void TestTablePatch::aFileNewWhileThePreviewIsOpenMovesNoChange()
{
    writeFile(dir.filePath("p.zup"),
              PatchText({{PatchBetween("trike.wsa", sample(), dearerWithPalace())}}));
    QDialog *dialog = previewOf(dir.filePath("p.zup"));
    QVERIFY(dialog);
    // The preview was made while trike.wsa was row 1; after the refresh row 1 is quad.wsa and
    // trike.wsa is row 2.
    writeFile(dir.filePath("units/aardvark.wsa"), sample()); // sorts first: every row moves down
    window->units().refresh();
    QCOMPARE(window->units().rowCount(), 3);
    QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok),
                      Qt::LeftButton);
    QTRY_VERIFY(!window->findChild<QDialog *>("ApplyPatch"));
    QCOMPARE(failures, QStringList());
    // The rows are now aardvark.wsa, quad.wsa and trike.wsa. A change sent to the remembered row 1
    // would show here as quad's Cost of 330.
    QCOMPARE(window->units().index(0, CostColumn).data().toString(), QStringLiteral("300"));
    QCOMPARE(window->units().index(1, CostColumn).data().toString(), QStringLiteral("300"));
    QCOMPARE(window->units().index(2, CostColumn).data().toString(), QStringLiteral("330"));
    QVERIFY(window->write());
    QCOMPARE(readFile(dir.filePath("units/trike.wsa")), dearerWithPalace());
    QCOMPARE(readFile(dir.filePath("units/quad.wsa")), sample());
}

void TestTablePatch::whatTheTableCannotHoldIsLeftToZarnUnit()
{
    // The four letters added at the end become bytes 100 to 103 and also change the size, so this
    // one unit gives four lines: two fields, the size and the bytes.
    writeFile(dir.filePath("p.zup"),
              PatchText({{PatchBetween("trike.wsa", sample(), dearerWithPalace() + "more"),
                          PatchAdding("siege-tank.wsa", sample())}}));
    QDialog *dialog = previewOf(dir.filePath("p.zup"));
    QVERIFY(dialog);
    QAbstractItemModel *lines = dialog->findChild<QTableView *>("Preview")->model();
    QStringList states;
    // Column 1 is the field or the part of the unit, column 5 the state with its reason.
    for (int row = 0; row < lines->rowCount(); ++row)
        states << lines->index(row, 1).data().toString() + " | "
                      + lines->index(row, 5).data().toString();
    QCOMPARE(states,
             (QStringList{"Cost | Change",
                          "Prerequisites | Change",
                          "size | Not in the table: the table shows no such bytes: zarn-unit "
                          "apply changes them.",
                          "bytes 100-103 | Not in the table: the table shows no such bytes: "
                          "zarn-unit apply changes them.",
                          "the unit added | Not in the table: the table does not add or remove "
                          "units: zarn-unit apply does."}));
    // The two field changes could be made in the table, but they wait too: applying them alone
    // would leave the unit half patched.
    QVERIFY(!dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->isEnabled());
    dialog->reject();
}

void TestTablePatch::aBrokenPatchIsRefusedWithItsLines()
{
    // These two lines hold three problems: a name with a folder in it, no digest for the unit, and
    // no closing "end".
    writeFile(dir.filePath("bad.zup"), "zarn-unit patch 1\nunit ../trike.wsa\n");
    // The refusal comes before any preview, so there is no dialog to find.
    QVERIFY(!previewOf(dir.filePath("bad.zup")));
    const QString shown = "\"" + QDir::toNativeSeparators(dir.filePath("bad.zup")) + "\"";
    // The three problems and their count arrive as one message, so the person meets a single box
    // that lists them together.
    QCOMPARE(failures,
             QStringList{shown
                         + " line 2: the unit \"../trike.wsa\" cannot be used: it names a folder; "
                           "a unit is named by its file name alone.\n"
                         + shown + " line 2: the unit \"../trike.wsa\" has no \"sha256\" line.\n"
                         + shown
                         + " line 2: the patch ends before its last line \"end\": it was cut "
                           "off.\n3 problems in the patch "
                         + shown + "; nothing was applied."});
}

QTEST_MAIN(TestTablePatch)
#include "tst_tablepatch.moc"
