// Mods merged on the game as shipped: field by field and bit by bit, a conflict only where two
// mods set one thing to different values, the same whatever their order, nothing written while
// one is open, and choices kept across a re-merge only while their inputs stay the same.

#include "batch/PatchApply.h"
#include "batch/UnitMerge.h"
#include "cli/Commands.h"
#include "cli/ZarnUnit.h"
#include "support/ChildProcess.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// A unit whose bytes step from 0x30, with Cost 300 (offset 22), Attack 60 (offset 84), Light
// Factory and Windtrap (byte 31 bit 3, byte 30 bit 1) and a tail of six.
QByteArray unitBytes()
{
    QByteArray bytes = distinctBytes(98);
    putWord(bytes, 22, 300);
    putWord(bytes, 84, 60);
    bytes[29] = 0;
    bytes[30] = 0x02;
    bytes[31] = 0x08;
    return bytes;
}

QByteArray withWord(QByteArray bytes, int offset, int value)
{
    putWord(bytes, std::size_t(offset), value);
    return bytes;
}

QByteArray withByte(QByteArray bytes, int offset, int value)
{
    bytes[offset] = char(value);
    return bytes;
}

MergeSource source(const QString &name, const QList<NamedUnit> &units)
{
    return {name, name, units};
}

// The mods, each holding a.wsa as given; named m1, m2, ...
QList<MergeSource> modsOf(const QList<QByteArray> &bytes)
{
    QList<MergeSource> mods;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        mods << source(QStringLiteral("m%1").arg(i + 1), {{"a.wsa", bytes[i]}});
    return mods;
}

// Each conflict as "unit what: base | mod values in the mods' order".
QStringList conflictLines(const MergeResult &result)
{
    QStringList lines;
    for (const MergeConflict &conflict : result.conflicts)
        lines << QStringLiteral("%1 %2: %3 | %4")
                     .arg(conflict.unit, conflict.what, conflict.base, conflict.mods.join(" | "));
    return lines;
}

QMap<QString, QByteArray> unitMap(const QList<NamedUnit> &units)
{
    QMap<QString, QByteArray> map;
    for (const NamedUnit &unit : units)
        map.insert(unit.name, unit.bytes);
    return map;
}

CommandResult zarnUnit(const QStringList &arguments)
{
    return RunZarnUnit(QStringList{"zarn-unit"} + arguments);
}

} // namespace

class TestMerge : public QObject
{
    Q_OBJECT

private slots:
    void fieldsMerge_data();
    void fieldsMerge();
    void unitsMerge_data();
    void unitsMerge();
    void preferenceSettlesOnlyWhatItNames();
    void resolutionKeepsOnlyUnchangedChoices();
    void resolutionReadsBackAndRefusesNonsense();
    void singleModEqualsItsPatch();
    void conflictsAreListedAndNothingIsWritten();
    void mergedPatchNamesEachChangesMods();
    void patchModsAndTheFolderMergedInto();
    void reMergeAfterAModUpdates();
    void unwritableFolderSaysWhy();
};

void TestMerge::fieldsMerge_data()
{
    QTest::addColumn<QList<QByteArray>>("mods");
    QTest::addColumn<QByteArray>("merged");
    QTest::addColumn<QStringList>("conflicts");
    const QByteArray base = unitBytes();
    QTest::newRow("one mod") << QList<QByteArray>{withWord(base, 22, 330), base}
                             << withWord(base, 22, 330) << QStringList();
    QTest::newRow("two agreeing") << QList<QByteArray>{withWord(base, 22, 330),
                                                       withWord(base, 22, 330)}
                                  << withWord(base, 22, 330) << QStringList();
    QTest::newRow("two disagreeing, an open conflict keeps the base")
        << QList<QByteArray>{withWord(base, 22, 330), withWord(base, 22, 350)} << base
        << QStringList{"a.wsa Cost: 300 | 330 | 350"};
    QTest::newRow("different fields of one unit")
        << QList<QByteArray>{withWord(base, 22, 330), withWord(base, 84, 70)}
        << withWord(withWord(base, 22, 330), 84, 70) << QStringList();
    // Palace (byte 31 bit 2) from one, the flag of byte 30 bit 0 from the other: both stand,
    // and the Windtrap that the second removes goes.
    QTest::newRow("bits from two mods together")
        << QList<QByteArray>{withByte(base, 31, 0x0C), withByte(base, 30, 0x01)}
        << withByte(withByte(base, 31, 0x0C), 30, 0x01) << QStringList();
    QTest::newRow("an opaque byte and a field")
        << QList<QByteArray>{withByte(base, 28, 0xEE), withWord(base, 22, 330)}
        << withWord(withByte(base, 28, 0xEE), 22, 330) << QStringList();
    QTest::newRow("two bytes of the tail")
        << QList<QByteArray>{withByte(base, 95, 0x01), withByte(base, 96, 0x02)}
        << withByte(withByte(base, 95, 0x01), 96, 0x02) << QStringList();
    QTest::newRow("one byte of the tail, set two ways")
        << QList<QByteArray>{withByte(base, 95, 0x01), withByte(base, 95, 0x02)} << base
        << QStringList{"a.wsa byte 95: 8f | 01 | 02"};
    QTest::newRow("a tail that grows") << QList<QByteArray>{base + "XY", withWord(base, 22, 330)}
                                       << withWord(base, 22, 330) + "XY" << QStringList();
    QTest::newRow("a tail cut by one, changed by the other")
        << QList<QByteArray>{base.left(96), withByte(base, 97, 0x07)} << base.left(96)
        << QStringList{"a.wsa byte 97: 91 | none | 07"};
    QTest::newRow("three mods, two agreeing against one")
        << QList<QByteArray>{withWord(base, 22, 330),
                             withWord(base, 22, 330),
                             withWord(base, 22, 1)}
        << base << QStringList{"a.wsa Cost: 300 | 330 | 330 | 1"};
}

void TestMerge::fieldsMerge()
{
    QFETCH(QList<QByteArray>, mods);
    QFETCH(QByteArray, merged);
    QFETCH(QStringList, conflicts);
    const MergeSource base = source("game", {{"a.wsa", unitBytes()}});
    const MergeResult result = MergeMods(base, modsOf(mods));
    QCOMPARE(conflictLines(result), conflicts);
    QCOMPARE(unitMap(result.units).value("a.wsa").toHex(' '), merged.toHex(' '));
    // The mods the other way round: the same units and the same conflicts, each mod's value now
    // in the other place.
    QList<QByteArray> reversed = mods;
    std::reverse(reversed.begin(), reversed.end());
    const MergeResult back = MergeMods(base, modsOf(reversed));
    QCOMPARE(unitMap(back.units), unitMap(result.units));
    QCOMPARE(back.conflicts.size(), result.conflicts.size());
    for (qsizetype i = 0; i < back.conflicts.size(); ++i) {
        QStringList values = back.conflicts[i].mods;
        std::reverse(values.begin(), values.end());
        QCOMPARE(values, result.conflicts[i].mods);
    }
}

void TestMerge::unitsMerge_data()
{
    QTest::addColumn<QStringList>("bases"); // the base's units, "-" for none
    QTest::addColumn<QList<QList<NamedUnit>>>("mods");
    QTest::addColumn<QStringList>("names"); // the merged units
    QTest::addColumn<QStringList>("conflicts");
    const QByteArray one = unitBytes(), two = withWord(unitBytes(), 22, 330);
    const QString hashOne = QString::fromLatin1(Sha256(one).toHex());
    const QString hashTwo = QString::fromLatin1(Sha256(two).toHex());
    QTest::newRow("added by one") << QStringList{"a.wsa"}
                                  << QList<QList<NamedUnit>>{{{"a.wsa", one}, {"b.wsa", two}},
                                                             {{"a.wsa", one}}}
                                  << QStringList{"a.wsa", "b.wsa"} << QStringList();
    QTest::newRow("added alike by two") << QStringList{"a.wsa"}
                                        << QList<QList<NamedUnit>>{{{"a.wsa", one}, {"b.wsa", two}},
                                                                   {{"a.wsa", one}, {"b.wsa", two}}}
                                        << QStringList{"a.wsa", "b.wsa"} << QStringList();
    QTest::newRow("added with different bytes")
        << QStringList{"a.wsa"}
        << QList<QList<NamedUnit>>{{{"a.wsa", one}, {"b.wsa", two}},
                                   {{"a.wsa", one}, {"b.wsa", one}}}
        << QStringList{"a.wsa"}
        << QStringList{"b.wsa unit: none | sha256 " + hashTwo + " | sha256 " + hashOne};
    QTest::newRow("removed by one")
        << QStringList{"a.wsa", "b.wsa"}
        << QList<QList<NamedUnit>>{{{"a.wsa", one}}, {{"a.wsa", one}, {"b.wsa", one}}}
        << QStringList{"a.wsa"} << QStringList();
    QTest::newRow("removed by one, changed by the other")
        << QStringList{"a.wsa", "b.wsa"}
        << QList<QList<NamedUnit>>{{{"a.wsa", one}}, {{"a.wsa", one}, {"b.wsa", two}}}
        << QStringList{"a.wsa", "b.wsa"} << QStringList{"b.wsa unit: kept | removed | kept"};
    QTest::newRow("a mod's name in another case")
        << QStringList{"a.wsa"} << QList<QList<NamedUnit>>{{{"A.WSA", two}}, {{"a.wsa", one}}}
        << QStringList{"a.wsa"} << QStringList();
}

void TestMerge::unitsMerge()
{
    QFETCH(QStringList, bases);
    QFETCH(QList<QList<NamedUnit>>, mods);
    QFETCH(QStringList, names);
    QFETCH(QStringList, conflicts);
    MergeSource base = source("game", {});
    for (const QString &name : bases)
        base.units << NamedUnit{name, unitBytes()};
    for (const bool backwards : {false, true}) {
        QList<MergeSource> sources;
        for (qsizetype i = 0; i < mods.size(); ++i)
            sources << source(QStringLiteral("m%1").arg(i + 1), mods[i]);
        if (backwards)
            std::reverse(sources.begin(), sources.end());
        const MergeResult result = MergeMods(base, sources);
        QCOMPARE(unitMap(result.units).keys(), names);
        if (!backwards)
            QCOMPARE(conflictLines(result), conflicts);
        else
            QCOMPARE(result.conflicts.size(), conflicts.size());
    }
}

// A conflict stays open unless asked; a preference for a mod that did not change the field
// passes to the next one named.
void TestMerge::preferenceSettlesOnlyWhatItNames()
{
    const MergeSource base = source("game", {{"a.wsa", unitBytes()}});
    const QList<MergeSource> mods
        = modsOf({withWord(unitBytes(), 22, 330), withWord(unitBytes(), 22, 350), unitBytes()});
    QCOMPARE(MergeMods(base, mods).openConflicts(), 1);
    MergeOptions options;
    options.prefer = QStringList{"m3", "m2", "m1"};
    const MergeResult result = MergeMods(base, mods, options);
    QCOMPARE(result.openConflicts(), 0);
    QCOMPARE(unitMap(result.units).value("a.wsa"), withWord(unitBytes(), 22, 350));
    QCOMPARE(QString::fromUtf8(PatchText(result.patch)).section('\n', 3, 5),
             "sha256 " + QString::fromLatin1(Sha256(unitBytes()).toHex()) + ' '
                 + QString::fromLatin1(Sha256(withWord(unitBytes(), 22, 350)).toHex())
                 + "\n# from \"m2\", preferred \"m2\"\nCost: 300 -> 350");
}

void TestMerge::resolutionKeepsOnlyUnchangedChoices()
{
    const MergeSource base = source("game", {{"a.wsa", unitBytes()}, {"b.wsa", unitBytes()}});
    const auto mods = [](int bCost) {
        return QList<MergeSource>{source("tanks",
                                         {{"a.wsa", withWord(unitBytes(), 22, 330)},
                                          {"b.wsa", withWord(unitBytes(), 84, 61)}}),
                                  source("infantry",
                                         {{"a.wsa", withWord(unitBytes(), 22, 350)},
                                          {"b.wsa", withWord(unitBytes(), 84, bCost)}})};
    };
    MergeResult first = MergeMods(base, mods(62));
    QCOMPARE(first.openConflicts(), 2);
    // The choices as a user writes them in the file that the conflicts were written as.
    QByteArray text = ResolutionText(first.conflicts, first.names);
    text.replace("take ?\n\nunit b.wsa", "take 350\n\nunit b.wsa");
    text.replace("take ?\n\nend", "take 61\n\nend");
    const MergeResolution resolution = ReadResolution(text, "\"r.zur\"");
    MergeOptions options{&resolution, "\"r.zur\"", {}};

    const MergeResult same = MergeMods(base, mods(62), options);
    QCOMPARE(same.openConflicts(), 0);
    QCOMPARE(same.resolutionSummary(), "2 choices kept.");
    QCOMPARE(unitMap(same.units).value("a.wsa"), withWord(unitBytes(), 22, 350));
    QCOMPARE(unitMap(same.units).value("b.wsa"), withWord(unitBytes(), 84, 61));

    // The infantry mod now sets b.wsa's Attack to 63: that choice is asked again, the other kept.
    const MergeResult updated = MergeMods(base, mods(63), options);
    QCOMPARE(updated.openConflicts(), 1);
    QCOMPARE(updated.resolutionSummary(),
             "1 choice kept; 1 conflict reopened: \"b.wsa\" Attack, \"infantry\" now sets 63.");
    QCOMPARE(updated.conflicts.value(1).sentence(updated.names),
             "Attack of \"b.wsa\": the base 60, \"tanks\" 61, \"infantry\" 63.");

    // The infantry mod no longer changes b.wsa: the choice is not needed.
    const MergeResult agreed = MergeMods(base, mods(60), options);
    QCOMPARE(agreed.openConflicts(), 0);
    QCOMPARE(agreed.resolutionSummary(), "1 choice kept; 1 choice no longer needed.");

    // A third mod joins: every choice is asked again.
    QList<MergeSource> three = mods(62);
    three << source("extra", {{"a.wsa", unitBytes()}, {"b.wsa", unitBytes()}});
    QCOMPARE(MergeMods(base, three, options).resolutionSummary(),
             "0 choices kept; 2 conflicts reopened: \"a.wsa\" Cost, \"extra\" is new to the merge; "
             "\"b.wsa\" Attack, \"extra\" is new to the merge.");
}

void TestMerge::resolutionReadsBackAndRefusesNonsense()
{
    MergeConflict conflict{"a b.wsa", "Icon", nullptr, "21", {"code 7", "3"}, "3", {}};
    const QByteArray text = ResolutionText({conflict}, {"my: mod", "other"}, {"hello"});
    QCOMPARE(QString::fromUtf8(text),
             "zarn-unit resolution 1\n# hello\n\nunit a b.wsa\nfield Icon\nbase 21\n"
             "mod my: mod: code 7\nmod other: 3\ntake 3\n\nend\n");
    const MergeResolution read = ReadResolution(text, "\"r.zur\"");
    QCOMPARE(read.choices.size(), 1);
    const MergeChoice &choice = read.choices.first();
    QCOMPARE(choice.unit, "a b.wsa");
    QCOMPARE(choice.mods.value(0), std::make_pair(QString("my: mod"), QString("code 7")));
    QCOMPARE(choice.take, "3");

    const QByteArray bad = "zarn-unit resolution 1\nunit a.wsa\nbase 1\nfield Cost\nmod x 3\n"
                           "take 3\nwhat\nunit a.wsa\nfield Cost\nbase 1\ntake 1\nunit b.wsa\n";
    try {
        ReadResolution(bad, "\"r.zur\"");
        QFAIL("a resolution with mistakes was read");
    } catch (const CollectedErrors &errors) {
        QCOMPARE(
            errors.messages,
            QStringList({"\"r.zur\" line 5: a mod's line is \"mod NAME: VALUE\", not \"mod x 3\".",
                         "\"r.zur\" line 7: \"what\" is none of \"unit\", \"field\", \"base\", "
                         "\"mod\" and \"take\".",
                         "\"r.zur\" line 8: Cost of \"a.wsa\" has a choice on line 2 already.",
                         "\"r.zur\" line 12: the choice for \"b.wsa\" has no \"field\", \"base\" "
                         "or \"take\" line.",
                         "\"r.zur\" line 12: the resolution ends before its last line \"end\": "
                         "it was cut off.",
                         "5 problems in the resolution \"r.zur\"; nothing was merged."}));
    }
}

// Seeded random units and mods, bounded in rounds: a merge of one mod gives the units that its
// patch gives when applied to the base, byte for byte.
void TestMerge::singleModEqualsItsPatch()
{
    QRandomGenerator random(20270104);
    for (int round = 0; round < 200; ++round) {
        MergeSource base = source("game", {});
        MergeSource mod = source("mod", {});
        for (int u = 0; u < 4; ++u) {
            QByteArray bytes(92 + random.bounded(20), Qt::Uninitialized);
            for (char &c : bytes)
                c = char(random.bounded(256));
            const QString name = QStringLiteral("u%1.wsa").arg(u);
            base.units << NamedUnit{name, bytes};
            const int fate = random.bounded(6);
            if (fate == 0)
                continue; // removed
            for (int k = random.bounded(12); k > 0; --k)
                bytes[random.bounded(bytes.size())] = char(random.bounded(256));
            if (fate == 1)
                bytes.append(char(random.bounded(256)));
            else if (fate == 2)
                bytes.chop(random.bounded(std::min<int>(3, int(bytes.size()) - 91)));
            mod.units << NamedUnit{name, bytes};
        }
        if (random.bounded(2))
            mod.units << NamedUnit{"new.wsa", unitBytes()};
        const MergeResult merged = MergeMods(base, {mod});
        QCOMPARE(merged.openConflicts(), 0);
        QMap<QString, QByteArray> applied = unitMap(base.units);
        for (const PatchUnit &unit : PatchFromTo(base.units, mod.units).units) {
            if (unit.kind == PatchUnit::Removed)
                applied.remove(unit.name);
            else if (unit.kind == PatchUnit::Added)
                applied.insert(unit.name, unit.data);
            else
                applied[unit.name] = ApplyPatchUnit(unit, applied[unit.name], "p").bytes;
        }
        QCOMPARE(unitMap(merged.units), applied);
        QCOMPARE(unitMap(merged.units), unitMap(mod.units));
    }
}

namespace {

// The scratch folder of the command-line tests: the game with a.wsa and b.wsa, two mods that
// change both, and a copy of the game to merge into.
struct Scratch
{
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }

    void unit(const QString &folder, const QString &name, const QByteArray &bytes)
    {
        QDir().mkpath(path(folder));
        writeFile(path(folder + '/' + name), bytes);
    }

    Scratch(int tanksCostOfB, int infantryCostOfB)
    {
        for (const char *folder : {"game", "copy"}) {
            unit(folder, "a.wsa", unitBytes());
            unit(folder, "b.wsa", unitBytes());
        }
        unit("tanks", "a.wsa", withByte(withWord(unitBytes(), 22, 330), 31, 0x0C));
        unit("tanks", "b.wsa", withWord(unitBytes(), 22, tanksCostOfB));
        unit("infantry", "a.wsa", withByte(withWord(unitBytes(), 84, 70), 30, 0x03));
        unit("infantry", "b.wsa", withWord(unitBytes(), 22, infantryCostOfB));
    }
};

QString shaOf(const QByteArray &bytes)
{
    return QString::fromLatin1(Sha256(bytes).toHex());
}

} // namespace

// Conflicts in two units, the second the last in the order: every one listed, nothing written,
// and the resolution printed.
void TestMerge::conflictsAreListedAndNothingIsWritten()
{
    Scratch scratch(320, 310);
    scratch.unit("game", "c.wsa", withByte(unitBytes(), 0, 1));
    scratch.unit("copy", "c.wsa", withByte(unitBytes(), 0, 1));
    scratch.unit("tanks", "c.wsa", withByte(withWord(unitBytes(), 22, 2), 0, 1));
    scratch.unit("infantry", "c.wsa", withByte(withWord(unitBytes(), 22, 3), 0, 1));
    const QMap<QString, QByteArray> before = folderBytes(scratch.path("copy"));
    const CommandResult result = zarnUnit({"merge",
                                           scratch.path("game"),
                                           scratch.path("tanks"),
                                           scratch.path("infantry"),
                                           "--into",
                                           scratch.path("copy")});
    QCOMPARE(result.status, 1);
    QCOMPARE(result.messages,
             QStringList({"Cost of \"b.wsa\": the base 300, \"tanks\" 320, \"infantry\" 310.",
                          "Cost of \"c.wsa\": the base 300, \"tanks\" 2, \"infantry\" 3.",
                          "2 conflicts in the merge; nothing was written. Settle them with "
                          "--prefer MOD, or write each choice in the resolution on standard "
                          "output and merge again with --resolve."}));
    QCOMPARE(folderBytes(scratch.path("copy")), before);
    QCOMPARE(QString::fromUtf8(result.out),
             "zarn-unit resolution 1\n"
             "# The conflicts of zarn-unit merge on \"game\" from \"tanks\" and \"infantry\".\n"
             "# After each \"take\", write the value to keep; then merge again with --resolve.\n\n"
             "unit b.wsa\nfield Cost\nbase 300\nmod tanks: 320\nmod infantry: 310\ntake ?\n\n"
             "unit c.wsa\nfield Cost\nbase 300\nmod tanks: 2\nmod infantry: 3\ntake ?\n\nend\n");
}

void TestMerge::mergedPatchNamesEachChangesMods()
{
    Scratch scratch(320, 320);
    const CommandResult result = zarnUnit({"merge",
                                           scratch.path("game"),
                                           scratch.path("tanks"),
                                           scratch.path("infantry"),
                                           "--into",
                                           scratch.path("copy")});
    QCOMPARE(result.messages, QStringList());
    QCOMPARE(result.status, 0);
    const QByteArray a = withByte(withWord(withWord(unitBytes(), 22, 330), 84, 70), 30, 0x03);
    const QByteArray aMerged = withByte(a, 31, 0x0C);
    const QByteArray b = withWord(unitBytes(), 22, 320);
    QCOMPARE(QString::fromUtf8(result.out),
             "zarn-unit patch 1\n"
             "# Made by zarn-unit merge on \"game\" from \"tanks\" and \"infantry\".\n\n"
             "unit a.wsa\nsha256 "
                 + shaOf(unitBytes()) + ' ' + shaOf(aMerged)
                 + "\n"
                   "# from \"tanks\"\nCost: 300 -> 330\n"
                   "# from \"infantry\"\nAttack: 60 -> 70\n"
                   "# from \"tanks\"\nPrerequisites: +Palace\n"
                   "# from \"infantry\"\nPrerequisites: +Const Yard\n\n"
                   "unit b.wsa\nsha256 "
                 + shaOf(unitBytes()) + ' ' + shaOf(b)
                 + "\n"
                   "# from \"tanks\" and \"infantry\"\nCost: 300 -> 320\n\nend\n");
    QCOMPARE(QString::fromUtf8(result.err),
             "Merged 2 mods into \"" + QDir::toNativeSeparators(scratch.path("copy"))
                 + "\": 5 changes in 2 units written.\n");
    QCOMPARE(readFile(scratch.path("copy/a.wsa")).toHex(' '), aMerged.toHex(' '));
    QCOMPARE(readFile(scratch.path("copy/b.wsa")), b);
}

// A patch is a mod like a folder; the merge goes into the base, a copy or an empty folder, and
// nowhere else.
void TestMerge::patchModsAndTheFolderMergedInto()
{
    Scratch scratch(320, 310);
    QVERIFY(zarnUnit({"diff",
                      "--patch",
                      scratch.path("game"),
                      scratch.path("tanks"),
                      "-o",
                      scratch.path("tanks.zup")})
                .status
            == 0);
    QDir().mkpath(scratch.path("empty"));
    const QStringList common{"merge",
                             scratch.path("game"),
                             scratch.path("tanks.zup"),
                             scratch.path("infantry"),
                             "--prefer",
                             scratch.path("tanks.zup")};
    QCOMPARE(zarnUnit(common + QStringList{"--into", scratch.path("empty")}).status, 0);
    QCOMPARE(readFile(scratch.path("empty/b.wsa")), withWord(unitBytes(), 22, 320));
    QCOMPARE(readFile(scratch.path("empty/a.wsa")), readFile(scratch.path("empty/a.wsa")));
    QCOMPARE(zarnUnit(common + QStringList{"--into", scratch.path("game")}).status, 0);
    QCOMPARE(folderBytes(scratch.path("game")), folderBytes(scratch.path("empty")));

    const CommandResult elsewhere
        = zarnUnit(common + QStringList{"--into", scratch.path("infantry")});
    QCOMPARE(elsewhere.status, 1);
    QCOMPARE(
        elsewhere.messages,
        QStringList{"Cannot merge into \"" + QDir::toNativeSeparators(scratch.path("infantry"))
                    + "\": it holds unit files that are not a copy of the base \""
                    + QDir::toNativeSeparators(scratch.path("game"))
                    + "\"; merge into the base, a copy of it or a folder without unit files."});

    // A patch that does not fit the base: its line named, nothing merged.
    writeFile(scratch.path("copy/a.wsa"), withWord(unitBytes(), 22, 1));
    const CommandResult unfit = zarnUnit(
        {"merge", scratch.path("copy"), scratch.path("tanks.zup"), "--into", scratch.path("copy")});
    QCOMPARE(unfit.status, 1);
    QCOMPARE(unfit.messages.value(0),
             "\"" + QDir::toNativeSeparators(scratch.path("tanks.zup"))
                 + "\" line 6: \"a.wsa\": Cost holds 1, but the patch expects 300 and wants 330.");
    QCOMPARE(zarnUnit({"merge", "a", "b", "--into", "c", "--prefer", "d"}).messages,
             QStringList{"--prefer \"d\" names none of the mods."});
    QCOMPARE(zarnUnit({"merge", "a", "b"}).messages,
             QStringList{"merge takes --into FOLDER, the folder the merged units are "
                         "written into."});
    QCOMPARE(zarnUnit({"merge", "a", "b", "b/", "--into", "c"}).messages,
             QStringList{"the mod \"b/\" is given twice."});
}

void TestMerge::reMergeAfterAModUpdates()
{
    Scratch scratch(320, 310);
    const QStringList merge{"merge",
                            scratch.path("game"),
                            scratch.path("tanks"),
                            scratch.path("infantry"),
                            "--into",
                            scratch.path("copy")};
    const QString choices = scratch.path("r.zur");
    QCOMPARE(zarnUnit(merge + QStringList{"-o", choices}).status, 1);
    QByteArray text = readFile(choices);
    QVERIFY(text.contains("take ?\n"));
    writeFile(choices, text.replace("take ?\n", "take 310\n"));
    const CommandResult kept = zarnUnit(merge + QStringList{"--resolve", choices, "--dry-run"});
    QCOMPARE(kept.status, 0);
    QCOMPARE(kept.messages, QStringList{"1 choice kept."});
    QVERIFY(kept.out.contains("# from \"infantry\", chosen in \"r.zur\"\nCost: 300 -> 310\n"));

    // The tank mod updates b.wsa's Cost: the choice is reopened, the resolution written again in
    // place, with nothing merged.
    scratch.unit("tanks", "b.wsa", withWord(unitBytes(), 22, 325));
    const CommandResult reopened
        = zarnUnit(merge + QStringList{"--resolve", choices, "-o", choices});
    QCOMPARE(reopened.status, 1);
    QCOMPARE(reopened.messages.value(0),
             "0 choices kept; 1 conflict reopened: \"b.wsa\" Cost, \"tanks\" now sets 325.");
    QVERIFY(readFile(choices).contains("mod tanks: 325\nmod infantry: 310\ntake ?\n"));
    QCOMPARE(readFile(scratch.path("copy/b.wsa")), unitBytes());
}

void TestMerge::unwritableFolderSaysWhy()
{
    if (!runningAsRoot())
        QSKIP("needs root to hand the folders to uid 65534");
    Scratch scratch(320, 320);
    QCOMPARE(::chmod(QFile::encodeName(scratch.dir.path()).constData(), 0755), 0);
    for (const char *folder : {"game", "tanks", "infantry", "copy"})
        QCOMPARE(::chmod(QFile::encodeName(scratch.path(folder)).constData(), 0755), 0);
    const QString report = runInChild(true, 022, [&] {
        const CommandResult result = zarnUnit({"merge",
                                               scratch.path("game"),
                                               scratch.path("tanks"),
                                               scratch.path("infantry"),
                                               "--into",
                                               scratch.path("copy")});
        return QString::number(result.status) + '\n' + result.messages.join('\n');
    });
    QVERIFY2(report.startsWith("1\nCannot write \""
                               + QDir::toNativeSeparators(scratch.path("copy/a.wsa"))),
             qPrintable(report));
    QCOMPARE(readFile(scratch.path("copy/a.wsa")), unitBytes());
    QCOMPARE(readFile(scratch.path("copy/b.wsa")), unitBytes());
}

QTEST_GUILESS_MAIN(TestMerge)
#include "tst_merge.moc"
