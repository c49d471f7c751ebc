// "Filter by Formula": the rows for which a condition over the number fields holds, read as it is
// typed, following every edit and undo, a mistake said with its place.

#include "support/DesignOffsets.h"
#include "support/PrivateSettings.h"
#include "support/TestFiles.h"
#include "table/TableWindow.h"
#include "table/UnitFilterModel.h"
#include "table/UnitTableModel.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestFormulaFilter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void theConditionFiltersAsItIsTyped();

private:
    QStringList shownNames() const
    {
        QStringList names;
        for (int row = 0; row < window->shownRows().rowCount(); ++row)
            names << window->shownRows().index(row, 0).data().toString();
        return names;
    }
    QTemporaryDir dir;
    std::unique_ptr<TableWindow> window;
};

// The army: eight units, each with its own Cost and Health points.
void TestFormulaFilter::init()
{
    UsePrivateSettings();
    QVERIFY(dir.isValid());
    for (const char *name : {"quad.wsa", "tank.wsa", "trike.wsa", "infantry.wsa"})
        writeFile(dir.filePath(name),
                  readFile(QStringLiteral(ZARN_SOURCE_DIR "/examples/army/") + name));
    window = std::make_unique<TableWindow>();
    window->prompts.showFailure = [](const QString &message) {
        QFAIL(qPrintable(message));
    };
    QVERIFY(window->showFolder(dir.path()));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void TestFormulaFilter::cleanup()
{
    window.reset();
}

void TestFormulaFilter::theConditionFiltersAsItIsTyped()
{
    // Cost / Health points: infantry 100/50 = 2, quad 400/130 = 3.08, tank 800/300 = 2.67,
    // trike 300/120 = 2.5.
    window->findChild<QAction *>("FilterByFormula")->trigger();
    auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(field);
    QCOMPARE(field->objectName(), "FormulaFilter");
    QTest::keyClicks(field, "Cost / \"Health points\" > 2.5 and Speed >= 20");
    QCOMPARE(shownNames(), QStringList({"quad.wsa", "tank.wsa"}));
    QCOMPARE(window->findChild<QLabel *>("ShownStatus")->text(),
             "2 of 4 units shown; 2 hidden by the filter");
    QVERIFY(field->accessibleDescription().isEmpty());

    // An edit that makes the trike dearer shows it; undone, it goes again.
    UnitTableModel &units = window->units();
    QVERIFY(units.setData(units.index(3, 1), "400"));
    QCOMPARE(shownNames(), QStringList({"quad.wsa", "tank.wsa", "trike.wsa"}));
    units.history().undo();
    QCOMPARE(shownNames(), QStringList({"quad.wsa", "tank.wsa"}));

    // A mistake filters nothing and says where it is.
    field->clear();
    QTest::keyClicks(field, "Cost > \"Helth\"");
    QCOMPARE(shownNames().size(), 4);
    QCOMPARE(field->accessibleDescription(),
             "Not a condition: no number field is called \"Helth\", at character 8 of the "
             "formula.");
    QAccessibleInterface *said = QAccessible::queryAccessibleInterface(field);
    QCOMPARE(said->text(QAccessible::Description), field->accessibleDescription());
    QCOMPARE(field->palette().color(QPalette::Text), QColor(200, 0, 0));
    field->clear();
    QTest::keyClicks(field, "Cost = 100");
    QCOMPARE(shownNames(), QStringList{"infantry.wsa"});
}

QTEST_MAIN(TestFormulaFilter)
#include "tst_formulafilter.moc"
