// Patches: made from two folders, read back with every line checked, applied all or nothing with
// every conflict named, applied twice without harm, and reversed byte for byte.

#include "batch/PatchApply.h"
#include "batch/UnitPatch.h"
#include "cli/Commands.h"
#include "cli/ZarnUnit.h"
#include "support/ChildProcess.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// A unit whose bytes step from 0x30, with Cost 300 (offset 22), Movement Type Wheeled (3 at
// offset 62), Light Factory and Windtrap (byte 31 bit 3, byte 30 bit 1) and a tail of six.
QByteArray unitBytes()
{
    // The record proper is the first 92 bytes, so 98 leaves offsets 92 to 97 as the tail. Tests
    // compare whole arrays with this result, and each call builds a new one, so a change to one
    // copy leaves the others as they were.
    QByteArray bytes = distinctBytes(98);
    putWord(bytes, 22, 300);
    putWord(bytes, 62, 3);
    // Stepped bytes would leave 0x30 + 29 = 0x4d here, which sets flag bits 0 and 2 and also bits
    // 3 and 6. With zero the unit starts with two prerequisites only, and a test can set one bit
    // of this byte and see just that bit in the patch.
    bytes[29] = 0;
    bytes[30] = 0x02;
    bytes[31] = 0x08;
    return bytes;
}

CommandResult apply(const QString &patch, const QString &folder, const QStringList &options = {})
{
    // Options go before the two paths, as a user would type them. The command runs inside the test
    // process and hands back status, messages and output, so tests can compare messages as a list
    // instead of splitting printed text.
    return RunZarnUnit(QStringList{"zarn-unit", "apply"} + options + QStringList{patch, folder});
}

QString patchHeader(const QString &name, const QByteArray &before, const QByteArray &after)
{
    return QStringLiteral("zarn-unit patch 1\nunit %1\nsha256 %2 %3\n")
        .arg(name,
             QString::fromLatin1(Sha256(before).toHex()),
             QString::fromLatin1(Sha256(after).toHex()));
}

// The bytes of a file after a patch laid on it through its text, as apply reads it.
PatchOutcome laidOn(const QByteArray &patchText, const QByteArray &bytes)
{
    // Going through ReadPatch checks the written text as well as the change itself. Only the first
    // unit is laid on; value(0) gives a default unit when the patch holds none, so a patch that
    // lost its unit fails a comparison and does not index past the end of the list.
    const UnitPatch patch = ReadPatch(patchText, "p.zup");
    return ApplyPatchUnit(patch.units.value(0), bytes, "p.zup");
}

} // namespace

// Each slot is a test that Qt Test runs in the order declared, and a slot ending in _data only
// fills the rows of the test it is named after. The class has no members: a test that needs files
// makes its own temporary folder, so none depends on what an earlier one left.
class TestPatch : public QObject
{
    Q_OBJECT

private slots:
    void madePatchReadsAsItIsWritten();
    void patchGivesBackEveryByte();
    void armyChangedEverywhereRoundTrips();
    void conflictsAreListedAtOnceAndNothingIsWritten();
    void secondApplyWritesNothing();
    void prerequisitesOfTwoModsBothStand();
    void unitsAddedAndRemovedRoundTrip();
    void strangerPatchIsRefused_data();
    void strangerPatchIsRefused();
    void refusedRemovalSaysWhatWasDone();
    void commandLines_data();
    void commandLines();
};

void TestPatch::madePatchReadsAsItIsWritten()
{
    QByteArray to = unitBytes();
    putWord(to, 22, 330); // Cost
    putWord(to, 62, 1);   // Movement Type: Tracked
    to[30] = 0;           // no Windtrap
    // 0x0C is 0x08 for Light Factory, kept, and 0x04 for bit 2, which is Palace. Since Light
    // Factory stands on both sides, the patch must not mention it.
    to[31] = 0x0C;        // Palace added
    // Flags are numbered from byte 31 upwards: 0 to 7 there, 8 to 15 in byte 30, and from 16 in
    // byte 29. Bit 3 is therefore 16 + 3 = 19, and having no structure's name it is written by its
    // number.
    to[29] = char(0x08);  // bit 3 of byte 29: prerequisite bit 19
    to[28] = char(0xEE);  // an opaque byte
    to += "XY";           // the tail grows
    const QByteArray text = PatchText({{PatchBetween("trike.wsa", unitBytes(), to)}});
    // The format line is 17 characters and a line feed, so inserting at 18 puts in the blank line
    // that PatchText writes before each unit. Below it the order is fixed: fields first, with
    // added flags before removed ones and unnamed bits last, then the size, then bytes outside the
    // fields.
    const QString expected = patchHeader("trike.wsa", unitBytes(), to).insert(18, '\n')
                             + "Cost: 300 -> 330\n"
                               "Movement Type: Wheeled -> Tracked\n"
                               "Prerequisites: +Palace\n"
                               "Prerequisites: -Windtrap\n"
                               "Prerequisites: +bit 19\n"
                               "size: 98 -> 100\n"
                               "byte 28: 4c -> ee\n"
                               "bytes 98-99: none -> 58 59\n"
                               "\nend\n";
    QCOMPARE(QString::fromUtf8(text), expected);
    // Reading its own text back must give every byte of the changed unit, the unnamed bit and the
    // longer tail included.
    QCOMPARE(laidOn(text, unitBytes()).bytes, to);
}

// Seeded random files and changes, bounded in rounds: every byte of the record and of a tail
// that grows, shrinks or changes goes through the text and comes back, forwards and backwards.
void TestPatch::patchGivesBackEveryByte()
{
    // A fixed seed draws the same files and changes on every run, so a round that fails can be run
    // again.
    QRandomGenerator random(20261218);
    for (int round = 0; round < 300; ++round) {
        // Sizes run from 92 to 241, so a file is never shorter than a record but may have no tail
        // at all. The array is left uninitialized because the loop below fills every byte.
        QByteArray from(92 + random.bounded(150), Qt::Uninitialized);
        for (char &c : from)
            c = char(random.bounded(256));
        QByteArray to = from;
        // Between 1 and 40 bytes are drawn anew. The same offset can come up twice, or get the
        // value it had, so a round may change fewer bytes than it draws, or none.
        const int changes = 1 + random.bounded(40);
        for (int k = 0; k < changes; ++k)
            to[random.bounded(to.size())] = char(random.bounded(256));
        // About half the rounds also change the length, to anything from 92 to 241. A shorter tail
        // is the harder case for the way back: the bytes cut off must stand in the patch, or the
        // reversed patch could not restore them.
        if (random.bounded(2) == 0)
            to.resize(92 + random.bounded(150), char(random.bounded(256)));
        const QByteArray text = PatchText({{PatchBetween("u.wsa", from, to)}});
        const PatchOutcome forward = laidOn(text, from);
        // Conflicts are looked at before the bytes, so that a failure prints what was in conflict
        // and not merely that two arrays differ.
        QVERIFY2(forward.conflicts.isEmpty(), qPrintable(forward.conflicts.join('\n')));
        QCOMPARE(forward.bytes, to);
        // The same patch on its own result must find every value already as wanted: no change
        // counted, and the bytes left alone.
        const PatchOutcome again = laidOn(text, to);
        QCOMPARE(again.changes, 0);
        QCOMPARE(again.bytes, to);
        // The reversed patch expects the new values and wants the old ones, so it is laid on the
        // changed file and must end at the first one.
        const UnitPatch back = Reversed(ReadPatch(text, "p.zup"));
        QCOMPARE(ApplyPatchUnit(back.units.value(0), to, "p.zup").bytes, from);
    }
}

// Each unit of the sample army changed in every field, every opaque byte and its tail, through
// the commands: the patch applied to the original gives the copy, again changes nothing, and
// reversed gives the original.
void TestPatch::armyChangedEverywhereRoundTrips()
{
    QTemporaryDir dir;
    // Three folders are needed because apply writes in place: the patch is laid on clean, while
    // game stays untouched to compare with after the way back.
    const QString game = dir.filePath("game"), mod = dir.filePath("mod"),
                  clean = dir.filePath("clean");
    QDir().mkpath(game);
    QDir().mkpath(mod);
    QDir().mkpath(clean);
    const QStringList names = QDir(SOURCE_DIR "/examples/army").entryList({"*.wsa"}, QDir::Files);
    // Without this count an empty or misplaced sample folder would let every loop and comparison
    // below pass over nothing.
    QCOMPARE(names.size(), 8);
    for (const QString &name : names) {
        const QByteArray bytes = readFile(SOURCE_DIR "/examples/army/" + name);
        writeFile(game + '/' + name, bytes);
        writeFile(clean + '/' + name, bytes);
        QByteArray changed = bytes;
        // Exclusive or with a value other than zero changes every byte whatever it held: 0x00
        // becomes 0x5A and 0x5A becomes 0x00. Fields thereby also get values that no list has an
        // entry for. The nine characters added when the copy is written change the size too.
        for (qsizetype i = 0; i < changed.size(); ++i)
            changed[i] = char(changed[i] ^ 0x5A); // every field, opaque byte and tail byte
        writeFile(mod + '/' + name, changed + "more tail");
    }
    const QString patch = dir.filePath("mod.zup");
    // Making a patch ends with status 0 although the folders differ; a plain diff ends with 1 in
    // that case.
    const CommandResult made
        = RunZarnUnit({"zarn-unit", "diff", "--patch", game, mod, "-o", patch});
    QCOMPARE(made.messages, QStringList());
    QCOMPARE(made.status, 0);

    const CommandResult first = apply(patch, clean);
    QCOMPARE(first.messages, QStringList());
    QCOMPARE(folderBytes(clean), folderBytes(mod));
    const CommandResult second = apply(patch, clean);
    QCOMPARE(second.status, 0);
    // Only the start of the line is compared, since the number of changes already applied depends
    // on the contents of the sample files.
    QVERIFY2(second.out.startsWith("0 changes in 0 units applied; "), second.out.constData());
    QCOMPARE(folderBytes(clean), folderBytes(mod));
    QCOMPARE(apply(patch, clean, {"--reverse"}).messages, QStringList());
    QCOMPARE(folderBytes(clean), folderBytes(game));
}

// A conflict in the second unit is found before the first is written; each one names the unit,
// the field, what it holds, and what the patch expects and wants.
void TestPatch::conflictsAreListedAtOnceAndNothingIsWritten()
{
    QTemporaryDir dir;
    QByteArray to = unitBytes();
    putWord(to, 22, 330);
    putWord(to, 62, 1);
    const QString patch = dir.filePath("p.zup");
    writeFile(patch,
              PatchText({{PatchBetween("a.wsa", unitBytes(), to),
                          PatchBetween("b.wsa", unitBytes(), to)}}));
    const QString folder = dir.filePath("units");
    QDir().mkpath(folder);
    writeFile(folder + "/a.wsa", unitBytes());
    // A conflict needs a value that is neither the old nor the new one: 310 is not 300 and not
    // 330, and Winged (4) is not Wheeled (3) or Tracked (1). A field that held 330 would count as
    // already applied.
    QByteArray other = unitBytes();
    putWord(other, 22, 310);
    putWord(other, 62, 4);
    writeFile(folder + "/b.wsa", other);
    // a.wsa has no conflict and comes first in the patch, so an apply that wrote unit by unit
    // would have changed it before it reached b.wsa. This copy of the folder would show that.
    const auto before = folderBytes(folder);

    const CommandResult result = apply(patch, folder);
    QCOMPARE(result.status, 1);
    const QString p = QDir::toNativeSeparators(patch), f = QDir::toNativeSeparators(folder);
    // The whole list is compared: both conflicts, then the outcome with their number. Nothing may
    // be said of a.wsa, which would have taken the patch.
    QCOMPARE(
        result.messages,
        (QStringList{
            "\"" + p
                + "\" line 10: \"b.wsa\": Cost holds 310, but the patch expects 300 and wants 330.",
            "\"" + p
                + "\" line 11: \"b.wsa\": Movement Type holds Winged, but the patch expects "
                  "Wheeled and wants Tracked.",
            "2 problems in applying \"" + p + "\" to \"" + f + "\"; no file was written."}));
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(folderBytes(folder), before);

    // Two units alike but for case find one file, which is not changed twice.
    QByteArray both
        = PatchText({{PatchBetween("b.wsa", other, to), PatchBetween("B.WSA", other, to)}});
    writeFile(dir.filePath("case.zup"), both);
    QVERIFY(apply(dir.filePath("case.zup"), folder)
                .messages.contains("\"" + QDir::toNativeSeparators(dir.filePath("case.zup"))
                                   + "\" line 8: \"" + QDir::toNativeSeparators(folder + "/b.wsa")
                                   + "\" is the file the unit on line 3 names already."));
    QCOMPARE(folderBytes(folder), before);

    // A unit the patch changes that the folder lacks is one more problem of the same list.
    QFile::remove(folder + "/a.wsa");
    // The conflicts of b.wsa are still in the list, so the missing file is looked for among the
    // messages and not compared as the only one.
    QVERIFY(apply(patch, folder)
                .messages.contains("\"" + p + "\" line 3: the patch changes \"a.wsa\", which \"" + f
                                   + "\" does not hold."));
}

// Applied again, a patch leaves every file as it is: not even rewritten with the same bytes.
void TestPatch::secondApplyWritesNothing()
{
    QTemporaryDir dir;
    QByteArray to = unitBytes();
    putWord(to, 22, 330);
    to += "zz";
    const QString patch = dir.filePath("p.zup");
    writeFile(patch, PatchText({{PatchBetween("a.wsa", unitBytes(), to)}}));
    writeFile(dir.filePath("a.wsa"), unitBytes());
    // A longer tail counts as two changes, one for the size and one for the new bytes, which with
    // Cost makes three. The two letters z are shown as 7a.
    QCOMPARE(apply(patch, dir.path()).out,
             QByteArray(qPrintable(
                 QDir::toNativeSeparators(dir.filePath("a.wsa")) + ": Cost: 300 -> 330\n"
                 + QDir::toNativeSeparators(dir.filePath("a.wsa")) + ": size: 98 -> 100\n"
                 + QDir::toNativeSeparators(dir.filePath("a.wsa"))
                 + ": bytes 98-99: none -> 7a 7a\n" + "3 changes in 1 unit applied.\n")));
    // The word struct is needed because stat is also the name of a function. The empty braces set
    // every member to zero before the call fills them.
    struct stat first
    {
    };
    QCOMPARE(::stat(QFile::encodeName(dir.filePath("a.wsa")).constData(), &first), 0);
    const CommandResult again = apply(patch, dir.path());
    QCOMPARE(again.out, QByteArray("0 changes in 0 units applied; 3 already applied.\n"));
    struct stat second
    {
    };
    QCOMPARE(::stat(QFile::encodeName(dir.filePath("a.wsa")).constData(), &second), 0);
    // Three ways of touching the file would show here: one put in its place by a rename has
    // another inode, a write in place moves the modification time, and a change of mode or owner
    // moves the change time.
    QCOMPARE(second.st_ino, first.st_ino);
    QCOMPARE(second.st_mtim.tv_nsec, first.st_mtim.tv_nsec);
    QCOMPARE(second.st_ctim.tv_nsec, first.st_ctim.tv_nsec);
    QCOMPARE(readFile(dir.filePath("a.wsa")), to);
}

// Two mods that each add a structure, applied one after the other, both stand; taking one back
// keeps the other's.
void TestPatch::prerequisitesOfTwoModsBothStand()
{
    QTemporaryDir dir;
    QByteArray palace = unitBytes(), outpost = unitBytes();
    // 0x0C adds bit 2 to the Light Factory bit 0x08. Below, 0x04 in byte 29 is bit 2 of the third
    // flag byte, so flag 16 + 2 = 18. The two mods change the same field but not the same flag.
    palace[31] = char(0x0C);  // + Palace (flag 2)
    outpost[29] = char(0x04); // + Outpost (flag 18)
    writeFile(dir.filePath("palace.zup"),
              PatchText({{PatchBetween("a.wsa", unitBytes(), palace)}}));
    writeFile(dir.filePath("outpost.zup"),
              PatchText({{PatchBetween("a.wsa", unitBytes(), outpost)}}));
    const QString folder = dir.filePath("units");
    QDir().mkpath(folder);
    writeFile(folder + "/a.wsa", unitBytes());
    QCOMPARE(apply(dir.filePath("palace.zup"), folder).status, 0);
    // After the first patch, a.wsa has neither of the hashes named in the second. It is taken all
    // the same, because prerequisites are checked flag by flag and the flag for Outpost is still
    // as that patch expects; the difference is only mentioned at the end of the output.
    const CommandResult second = apply(dir.filePath("outpost.zup"), folder);
    QCOMPARE(second.messages, QStringList());
    QVERIFY2(second.out.endsWith(
                 "1 change in 1 unit applied; \"a.wsa\" differed from the base elsewhere.\n"),
             second.out.constData());
    QByteArray both = unitBytes();
    both[31] = char(0x0C);
    both[29] = char(0x04);
    QCOMPARE(readFile(folder + "/a.wsa"), both);
    // Taking Palace back clears that flag alone. Had the patch stored the whole field, this step
    // would have wiped out the Outpost that the other mod added.
    QCOMPARE(apply(dir.filePath("palace.zup"), folder, {"--reverse"}).status, 0);
    QCOMPARE(readFile(folder + "/a.wsa"), outpost);
}

void TestPatch::unitsAddedAndRemovedRoundTrip()
{
    QTemporaryDir dir;
    const QString game = dir.filePath("game"), mod = dir.filePath("mod");
    QDir().mkpath(game);
    QDir().mkpath(mod);
    // One unit stands only in the first folder, one only in the second and one is alike in both,
    // so the patch must remove, add and leave out. Without -o the patch text comes back in the
    // command's output.
    writeFile(game + "/old.wsa", unitBytes());
    writeFile(mod + "/new.wsa", unitBytes() + "new");
    writeFile(game + "/kept.wsa", unitBytes());
    writeFile(mod + "/kept.wsa", unitBytes());
    const CommandResult made = RunZarnUnit({"zarn-unit", "diff", "--patch", game, mod});
    QCOMPARE(made.status, 0);
    writeFile(dir.filePath("p.zup"), made.out);
    QVERIFY2(made.out.contains("\nnew unit new.wsa\nsha256 none "), made.out.constData());
    QVERIFY2(made.out.contains("\nremoved unit old.wsa\nsha256 "), made.out.constData());
    QVERIFY(!made.out.contains("kept.wsa"));

    QCOMPARE(apply(dir.filePath("p.zup"), game).messages, QStringList());
    QCOMPARE(folderBytes(game), folderBytes(mod));
    QCOMPARE(apply(dir.filePath("p.zup"), game, {"--reverse"}).messages, QStringList());
    // entryList sorts by name, which gives this order. The unit that was added is gone, and the
    // removed one is back with all its bytes, so a patch must carry the whole contents of a unit
    // it removes.
    QCOMPARE(QDir(game).entryList(QDir::Files), (QStringList{"kept.wsa", "old.wsa"}));
    QCOMPARE(readFile(game + "/old.wsa"), unitBytes());

    // A new unit's name that a file with other bytes holds is a problem, not a write over it.
    writeFile(game + "/new.wsa", unitBytes() + "other");
    const CommandResult taken = apply(dir.filePath("p.zup"), game);
    QCOMPARE(taken.status, 1);
    QVERIFY2(taken.messages.value(0).contains("the patch adds \"new.wsa\", but \""
                                              + QDir::toNativeSeparators(game)
                                              + "\" holds a file of that name with other bytes."),
             qPrintable(taken.messages.join('\n')));
    QCOMPARE(readFile(game + "/new.wsa"), unitBytes() + "other");
}

void TestPatch::strangerPatchIsRefused_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    const QByteArray head = patchHeader("a.wsa", unitBytes(), unitBytes()).toUtf8();
    const QByteArray hash = Sha256(unitBytes()).toHex();
    const auto added = [&](const QByteArray &name) {
        QByteArray text = "zarn-unit patch 1\nnew unit " + name + "\nsha256 none " + hash + "\n";
        for (qsizetype i = 0; i < unitBytes().size(); i += 64)
            text += "data " + unitBytes().mid(i, 64).toHex(' ') + "\n";
        return text + "end\n";
    };
    QTest::newRow("a folder above") << added("../x.wsa")
                                    << "line 2: the unit \"../x.wsa\" cannot be used: it names a "
                                       "folder; a unit is named by its file name alone.";
    // @OUT@ stands for the folder above the units, where nothing may be made.
    QTest::newRow("an absolute path")
        << added("@OUT@/x.wsa")
        << "line 2: the unit \"@OUT@/x.wsa\" cannot be used: it names a folder; a unit is named "
           "by its file name alone.";
    QTest::newRow("a Windows folder") << added("..\\x.wsa")
                                      << "line 2: the unit \"..\\x.wsa\" cannot be used: it names "
                                         "a folder; a unit is named by its file name alone.";
    QTest::newRow("a drive") << added("C:x.wsa")
                             << "line 2: the unit \"C:x.wsa\" cannot be used: it holds \":\", "
                                "which names a drive or a stream on Windows.";
    QTest::newRow("a hidden file") << added(".x.wsa")
                                   << "line 2: the unit \".x.wsa\" cannot be used: it starts with "
                                      "\".\", which names a hidden file or a folder.";
    QTest::newRow("a control character") << added("a\x1b.wsa")
                                         << "line 2: the unit \"a\\x1B.wsa\" cannot be used: it "
                                            "holds a control or direction character.";
    // The three bytes e2 80 ae are U+202E in UTF-8, which turns the direction of the text after
    // it. The message shows it escaped, so the name cannot rearrange the line that reports it.
    QTest::newRow("a direction character") << added("a\xe2\x80\xae.wsa")
                                           << "line 2: the unit \"a\\u{202E}.wsa\" cannot be used: "
                                              "it holds a control or direction character.";
    QTest::newRow("another ending")
        << added("x.txt")
        << "line 2: the unit \"x.txt\" cannot be used: a unit file's name ends in \".wsa\".";
    QTest::newRow("a unit twice") << head + "unit a.wsa\nsha256 " + hash + " " + hash + "\nend\n"
                                  << "line 4: the unit \"a.wsa\" stands on line 2 already.";
    QTest::newRow("a field twice") << head + "Cost: 1 -> 2\nCost: 1 -> 2\nend\n"
                                   << "line 5: Cost stands on line 4 already.";
    QTest::newRow("an unknown field")
        << head + "Price: 1 -> 2\nend\n"
        << "line 4: there is no field \"Price\"; the fields are Cost, Attack, Health points, Range "
           "of shooting, Review Radius, Speed, Speed of shooting, Build Time, Upgardes Needed, "
           "Threat level for AI, Turn speed, Default AI command, Projectile Type, Movement Type, "
           "Prerequisites, Icon.";
    // This field is one byte wide, so 256 is the first value too large; a field of two bytes would
    // take it.
    QTest::newRow("a value out of range")
        << head + "Upgardes Needed: 1 -> 256\nend\n"
        << "line 4: \"Upgardes Needed\" must be a whole number from 0 to 255, not \"256\".";
    // Cost covers bytes 22 and 23. A byte line for either could contradict the Cost line, so only
    // bytes outside the fields may be given that way.
    QTest::newRow("a field's byte")
        << head + "byte 23: 00 -> 01\nend\n"
        << "line 4: byte 23 belongs to a field, which its caption changes.";
    QTest::newRow("a malformed line") << head + "Cost 1 -> 2\nend\n"
                                      << "line 4: \"Cost 1 -> 2\" is not a line of a patch.";
    QTest::newRow("cut off")
        << head + "Cost: 1 -> 2\n"
        << "line 4: the patch ends before its last line \"end\": it was cut off.";
    // The first three lines take 110 characters, so a cut at 200 falls inside the first data line,
    // after fewer than 30 bytes of the unit. The missing bytes are reported at the unit's line,
    // not where the text stops.
    QTest::newRow("cut off in data") << added("x.wsa").left(200)
                                     << "line 2: the unit \"x.wsa\" needs its whole file in "
                                        "\"data\" lines, at least the 92 bytes of a record.";
    QTest::newRow("another format")
        << QByteArray("zarn-unit patch 2\nend\n")
        << "line 1: a patch starts with the line \"zarn-unit patch 1\", not \"zarn-unit patch 2\".";
    QTest::newRow("no hashes")
        << QByteArray("zarn-unit patch 1\nunit a.wsa\nCost: 1 -> 2\nend\n")
        << "line 3: the line after \"unit\" gives the file's hashes: \"sha256 BEFORE AFTER\".";
    // Two characters and 4095 more make 4097, one above the limit. The limit holds for comment
    // lines as well.
    QTest::newRow("a line too long")
        << head + "# " + QByteArray(4095, 'x') + "\nend\n"
        << "line 4: the line is 4097 characters long, more than the 4096 a patch's line may be.";
    // The length is given because the text holds a zero byte, at which a plain C string would end.
    // This row and the next are refused as a whole file, so their messages name no line.
    QTest::newRow("binary") << head + QByteArray("\0\1\2", 3)
                            << "cannot be read: it is a binary file, not a patch.";
    QTest::newRow("not UTF-8") << head + "# \xff\xfe\nend\n"
                               << "cannot be read: it is not UTF-8 text.";
}

// Each refused with its line, nothing written in the folder and nothing made outside it.
void TestPatch::strangerPatchIsRefused()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // The absolute path is known only now, since each row gets its own temporary folder. The patch
    // text takes it in the encoding of file names, the message as a string.
    text.replace("@OUT@", QFile::encodeName(dir.filePath("game")));
    message.replace("@OUT@", dir.filePath("game"));
    // The units lie one level down, so a file written to ../x.wsa would land in game, still within
    // the temporary folder, where the comparison of that folder at the end sees it.
    const QString folder = dir.filePath("game/units");
    QDir().mkpath(folder);
    writeFile(folder + "/a.wsa", unitBytes());
    writeFile(dir.filePath("p.zup"), text);
    const auto before = folderBytes(folder);
    const auto around = folderBytes(dir.filePath("game"));

    const CommandResult result = apply(dir.filePath("p.zup"), folder);
    QCOMPARE(result.status, 1);
    const QString shown = "\"" + QDir::toNativeSeparators(dir.filePath("p.zup")) + "\" ";
    QVERIFY2(result.messages.contains(shown + message), qPrintable(result.messages.join('\n')));
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(folderBytes(folder), before);
    QCOMPARE(folderBytes(dir.filePath("game")), around);
}

// A unit the patch removes goes last: when its folder takes no change of names, the writes made
// in place stand, and the message says so.
void TestPatch::refusedRemovalSaysWhatWasDone()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("units");
    QDir().mkpath(folder);
    QByteArray to = unitBytes();
    putWord(to, 22, 330);
    writeFile(folder + "/a.wsa", unitBytes());
    writeFile(folder + "/b.wsa", unitBytes());
    writeFile(
        dir.filePath("p.zup"),
        PatchText({{PatchBetween("a.wsa", unitBytes(), to), PatchRemoving("b.wsa", unitBytes())}}));
    // QTemporaryDir makes its folder for the owner alone, so another user could not pass through
    // it to the units. Opening it to all leaves the mode set on the units folder as the only
    // obstacle.
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    // The empty name stands for the units folder itself, which changes owner along with its two
    // files.
    for (const char *name : {"/a.wsa", "/b.wsa", ""})
        QCOMPARE(
            ::chown(QFile::encodeName(folder + name).constData(), actorUser(true), actorUser(true)),
            0);
    // Without write permission on a folder no name in it can be added, replaced or removed, but a
    // file that is there can still be written in place. That is how a.wsa can change while b.wsa
    // cannot go.
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    // The child passes its outcome back as one string, with the status on the first line and the
    // messages after it.
    const QString report = runInChild(true, 022, [&] {
        const CommandResult result = apply(dir.filePath("p.zup"), folder);
        return QString::number(result.status) + '\n' + result.messages.join('\n');
    });
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    // The status is 1 although one file was written. The message has to say which part of the
    // patch was done, since here all or nothing could not be kept.
    QCOMPARE(report,
             "1\nCannot remove \"" + QDir::toNativeSeparators(folder + "/b.wsa")
                 + "\": Permission denied. Every changed or added file was written (1 file); "
                   "\"b.wsa\" not removed.");
    QCOMPARE(readFile(folder + "/a.wsa"), to);
    QCOMPARE(readFile(folder + "/b.wsa"), unitBytes());
}

void TestPatch::commandLines_data()
{
    QTest::addColumn<QStringList>("arguments"); // after "zarn-unit"; @ is the scratch folder
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("a dry run")
        << QStringList{"apply", "--dry-run", "@/p.zup", "@/units"} << 0
        << "@/units/a.wsa: Cost: 300 -> 330\n"
           "Dry run: 1 change in 1 unit would be applied; nothing was written.\n"
        << QStringList();
    // A patch made from two files is for one unit, named after the first, so it can be applied to
    // the folder that file came from. The name b.wsa appears only in the comment line.
    QTest::newRow("two files, named by the first")
        << QStringList{"diff", "--patch", "@/units/a.wsa", "@/b.wsa"} << 0
        << "zarn-unit patch 1\n# Made by zarn-unit diff --patch from \"a.wsa\" to \"b.wsa\".\n\n"
           "unit a.wsa\nsha256 @A @B\nCost: 300 -> 330\n\nend\n"
        << QStringList();
    QTest::newRow("a unit that cannot be read")
        << QStringList{"diff", "--patch", "@/units", "@/broken"} << 1 << QString()
        << QStringList{"Cannot open \"@/broken/a.wsa\": The file is 3 bytes long, but a unit file "
                       "holds at least 92 bytes.",
                       "No patch was written: 1 unit could not be read."};
    // Status 2 is for a command line that makes no sense, as here and in the next row; status 1 is
    // for a command that was understood but could not be carried out.
    QTest::newRow("-o without --patch")
        << QStringList{"diff", "@/units", "@/broken", "-o", "@/x.zup"} << 2 << QString()
        << QStringList{"diff: -o writes a patch, and takes --patch."};
    QTest::newRow("a folder and a file")
        << QStringList{"diff", "--patch", "@/units", "@/b.wsa"} << 2 << QString()
        << QStringList{"diff --patch takes two folders or two files, not one of each."};
    QTest::newRow("no such folder")
        << QStringList{"apply", "@/p.zup", "@/none"} << 1 << QString()
        << QStringList{"Cannot apply the patch to \"@/none\": there is no such folder."};
}

void TestPatch::commandLines()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QStringList, messages);
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("units"));
    QDir().mkpath(dir.filePath("broken"));
    QByteArray dearer = unitBytes();
    putWord(dearer, 22, 330);
    writeFile(dir.filePath("units/a.wsa"), unitBytes());
    writeFile(dir.filePath("broken/a.wsa"), "abc");
    writeFile(dir.filePath("b.wsa"), dearer);
    writeFile(dir.filePath("p.zup"), PatchText({{PatchBetween("a.wsa", unitBytes(), dearer)}}));
    const QString at = QDir::toNativeSeparators(dir.path());
    const auto filled = [&](QString text) {
        // The hashes must be put in first. Replacing the bare @ earlier would turn @A into the
        // folder's path followed by an A.
        return text.replace("@A", Sha256(unitBytes()).toHex())
            .replace("@B", Sha256(dearer).toHex())
            .replace("@", at);
    };
    for (QString &argument : arguments)
        argument = filled(argument);
    for (QString &message : messages)
        message = filled(message);
    const CommandResult result = RunZarnUnit(QStringList{"zarn-unit"} + arguments);
    // Messages are compared first, so that a run that fails unexpectedly shows its reason before
    // its status.
    QCOMPARE(result.messages, messages);
    QCOMPARE(QString::fromUtf8(result.out), filled(out));
    QCOMPARE(result.status, status);
    QCOMPARE(readFile(dir.filePath("units/a.wsa")), unitBytes()); // none of them writes
    QVERIFY(!QFile::exists(dir.filePath("x.zup")));
}

// Only a QCoreApplication is made, so the tests need no display. The moc output is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPatch)
#include "tst_patch.moc"
