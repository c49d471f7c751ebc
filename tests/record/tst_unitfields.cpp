// The descriptors of the fields against the design: each list's caption, offset and entries,
// how an entry is stored, and the prerequisites' names.

#include "record/QuotedText.h"
#include "record/UnitFields.h"

#include <QTest>

namespace {

// Data rows carry a list's name as text, and both list tests resolve it here. Any name but command
// and projectile gives MovementList.
const ListField *listNamed(const QString &name)
{
    if (name == "command")
        return &CommandList;
    if (name == "projectile")
        return &ProjectileList;
    return &MovementList;
}

} // namespace

class TestUnitFields : public QObject
{
    Q_OBJECT

private slots:
    void listsAreAsDesigned_data();
    void listsAreAsDesigned();
    void entriesAndWordsMapBothWays_data();
    void entriesAndWordsMapBothWays();
    void prerequisitesAreAsDesigned();
    void textIsQuotedOnOneShortLine_data();
    void textIsQuotedOnOneShortLine();
};

void TestUnitFields::listsAreAsDesigned_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("noneFirst");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");

    // The count takes in the None entry: words 0 to 13 name fourteen commands, and None makes
    // fifteen.
    QTest::newRow("command") << "command"
                             << "Default AI command" << 74 << 15 << true << "None"
                             << "Destruct";
    QTest::newRow("projectile") << "projectile"
                                << "Projectile Type" << 88 << 28 << true << "None"
                                << "Frigate";
    // Without a None entry the six entries are words 0 to 5, so the first one is a real movement
    // type.
    QTest::newRow("movement") << "movement"
                              << "Movement Type" << 62 << 6 << false << "Foot"
                              << "Slither";
}

void TestUnitFields::listsAreAsDesigned()
{
    QFETCH(QString, list);
    QFETCH(QString, caption);
    QFETCH(int, offset);
    QFETCH(int, count);
    QFETCH(bool, noneFirst);
    QFETCH(QString, first);
    QFETCH(QString, last);

    const ListField &field = *listNamed(list);
    QCOMPARE(QString::fromLatin1(field.caption), caption);
    QCOMPARE(int(field.field.offset), offset);
    // Each of the three lists is stored as a 16-bit word in the record, which is what leaves room
    // for 0xFFFF as None.
    QCOMPARE(field.field.width, FieldWidth::Word);
    QCOMPARE(int(field.count), count);
    QCOMPARE(field.noneFirst, noneFirst);
    QCOMPARE(QString::fromLatin1(field.entries[0]), first);
    QCOMPARE(QString::fromLatin1(field.entries[field.count - 1]), last);
}

// Where None comes first it is entry 0 and stored as 0xFFFF, and any other word w is entry w + 1:
// command 3 is entry 4, Guard. In the movement list the word and the entry are the same number.
// Each list is tried at its last word and at one past it.
void TestUnitFields::entriesAndWordsMapBothWays_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("word");
    QTest::addColumn<int>("entry"); // -1: no entry names the word
    QTest::addColumn<QString>("name");

    QTest::newRow("command None") << "command" << 0xFFFF << 0 << "None";
    QTest::newRow("command 0") << "command" << 0 << 1 << "Attack";
    QTest::newRow("command 3") << "command" << 3 << 4 << "Guard";
    QTest::newRow("command 13, the last") << "command" << 13 << 14 << "Destruct";
    QTest::newRow("command 14, past the last") << "command" << 14 << -1 << "";
    // Right below the None value: just 0xFFFF itself may map to entry 0.
    QTest::newRow("command 0xFFFE") << "command" << 0xFFFE << -1 << "";
    QTest::newRow("projectile None") << "projectile" << 0xFFFF << 0 << "None";
    QTest::newRow("projectile 23") << "projectile" << 23 << 24 << "Bullet";
    QTest::newRow("projectile 26, the last") << "projectile" << 26 << 27 << "Frigate";
    QTest::newRow("projectile 27, past the last") << "projectile" << 27 << -1 << "";
    QTest::newRow("movement 0") << "movement" << 0 << 0 << "Foot";
    QTest::newRow("movement 5, the last") << "movement" << 5 << 5 << "Slither";
    QTest::newRow("movement 6, past the last") << "movement" << 6 << -1 << "";
    // 0xFFFF means None only in a list that has such an entry; here it is an unknown word.
    QTest::newRow("movement 0xFFFF") << "movement" << 0xFFFF << -1 << "";
}

void TestUnitFields::entriesAndWordsMapBothWays()
{
    QFETCH(QString, list);
    QFETCH(int, word);
    QFETCH(int, entry);
    QFETCH(QString, name);

    const ListField &field = *listNamed(list);
    const std::optional<std::size_t> found = field.EntryForWord(std::uint16_t(word));
    // A missing entry is turned into -1, which no index can be, so that both outcomes fit the one
    // int column.
    QCOMPARE(found ? int(*found) : -1, entry);
    // An unnamed word has no entry to look up or to turn back into a word.
    if (entry < 0)
        return;
    QCOMPARE(QString::fromLatin1(field.entries[*found]), name);
    QCOMPARE(int(field.WordForEntry(std::size_t(entry))), word);
}

void TestUnitFields::prerequisitesAreAsDesigned()
{
    QCOMPARE(QString::fromLatin1(Prerequisites.caption), QStringLiteral("Prerequisites"));
    QCOMPARE(int(Prerequisites.count), 19);
    QStringList names;
    // The count is compared first and a failed QCOMPARE leaves the function, so the loop reads
    // exactly 19 names.
    for (std::size_t i = 0; i < Prerequisites.count; ++i)
        names << QString::fromLatin1(Prerequisites.names[i]);
    // The order matters as much as the names, since the lists are compared element by element.
    QCOMPARE(names,
             (QStringList{"Concrete",
                          "Concrete4",
                          "Palace",
                          "Light Factory",
                          "Heavy Factory",
                          "Hi-tech",
                          "IX",
                          "WOR",
                          "Const Yard",
                          "Windtrap",
                          "Barracks",
                          "Starport",
                          "Refinery",
                          "Repair",
                          "Wall",
                          "Turret",
                          "R-turret",
                          "Spice silo",
                          "Outpost"}));
}

void TestUnitFields::textIsQuotedOnOneShortLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("quoted");

    QTest::newRow("plain") << "Guard"
                           << "\"Guard\"";
    QTest::newRow("empty") << ""
                           << "\"\"";
    // Carriage return, tab and line feed get their short escapes; the other two control
    // characters, 0x01 and 0x7F, become \x and two upper-case hex digits.
    QTest::newRow("control characters") << "a\rb\tc\nd\x01\x7f"
                                        << "\"a\\rb\\tc\\nd\\x01\\x7F\"";
    // Left raw, U+202E would make the text after it display from right to left, so the quoted text
    // could read as something else.
    QTest::newRow("a direction override") << QString::fromUtf8("ab\u202Ecd") << "\"ab\\u{202E}cd\"";
    QTest::newRow("the direction isolates") << QString::fromUtf8("a\u2066b\u2067c\u2068d\u2069e")
                                            << "\"a\\u{2066}b\\u{2067}c\\u{2068}d\\u{2069}e\"";
    QTest::newRow("the marks and separators") << QString::fromUtf8("a\u200Eb\u200Fc\u2028d\u2029e")
                                              << "\"a\\u{200E}b\\u{200F}c\\u{2028}d\\u{2029}e\"";
    QTest::newRow("40 characters stand whole")
        << QString(40, 'x') << "\"" + QString(40, 'x') + "\"";
    // The ellipsis stands inside the quotes and the count outside them; the count is of the whole
    // text, not of the forty characters kept.
    QTest::newRow("41 are cut, with the length")
        << QString(41, 'x')
        << "\"" + QString(40, 'x') + QString::fromUtf8("…") + "\" (41 characters)";
    QTest::newRow("ten million") << QString(10000000, '9')
                                 << "\"" + QString(40, '9') + QString::fromUtf8("…")
                                        + "\" (10000000 characters)";
    // Each of these takes two UTF-16 units in a QString, so 41 of them have a size() of 82.
    // Counting units would report 82 characters, and a cut at 40 units would keep just 20 of them.
    QTest::newRow("characters beyond the BMP count once")
        << QString::fromUtf8("😀").repeated(41)
        << "\"" + QString::fromUtf8("😀").repeated(40) + QString::fromUtf8("…")
               + "\" (41 characters)";
}

void TestUnitFields::textIsQuotedOnOneShortLine()
{
    QFETCH(QString, text);
    QFETCH(QString, quoted);
    QCOMPARE(QuotedText(text), quoted);
}

QTEST_GUILESS_MAIN(TestUnitFields)
#include "tst_unitfields.moc"
