// Writes examples/sample.wsa, the sample unit file: a record with every field the editor shows
// set to a value worth looking at, opaque bytes in a recognisable pattern, and eight bytes after
// the record to show that they survive a save; and, with --army, examples/army/, a folder of
// eight such units of our own for the table.
//
// Usage: makesample OUTPUT_FILE
//        makesample --army FOLDER

#include "record/PrerequisiteFlags.h"
#include "record/UnitFile.h"
#include "record/UnitRecord.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

// One unit's fields, as the sample army sets them.
struct UnitStats
{
    const char *fileName;
    int cost, attack, health, range, radius, speed, shootingSpeed, buildTime, upgrades, threat,
        turn, command, projectile, movement, picture;
    std::initializer_list<int> prerequisites; // flag numbers
};

// A small army of our own, for the table's picture and for trying a balance pass: numbers of
// our own choosing, the lists by their stored words (entry - 1; 0xFFFF for "None").
const UnitStats Army[] = {
    {"trike.wsa", 300, 25, 120, 4, 3, 45, 60, 80, 1, 100, 5, 3, 23, 3, 21, {3, 9}},
    {"raider-trike.wsa", 350, 28, 110, 4, 3, 55, 55, 85, 2, 110, 6, 3, 23, 3, 22, {3, 9}},
    {"quad.wsa", 400, 40, 130, 5, 3, 40, 50, 90, 1, 150, 4, 3, 23, 3, 23, {3, 9}},
    {"tank.wsa", 800, 60, 300, 5, 4, 25, 70, 120, 1, 300, 3, 3, 23, 1, 14, {4, 9}},
    {"siege-tank.wsa", 1200, 90, 400, 7, 5, 20, 90, 160, 2, 500, 2, 3, 22, 1, 15, {4, 5, 9}},
    {"launcher.wsa", 900, 75, 150, 9, 6, 30, 100, 140, 2, 450, 3, 0, 19, 1, 16, {4, 5, 9}},
    {"harvester.wsa", 700, 0, 450, 0, 2, 20, 0, 130, 0, 200, 2, 5, 0xFFFF, 2, 19, {4, 9, 13}},
    {"infantry.wsa", 100, 10, 50, 2, 2, 8, 40, 40, 0, 50, 8, 3, 23, 0, 4, {10}},
};

// The record of a unit: opaque bytes in a recognisable pattern, every field written over it.
void setRecord(const UnitStats &unit)
{
    for (std::size_t i = 0; i < UnitRecordSize; ++i)
        UnitRecord[i] = std::uint8_t(0xA0 ^ i);
    PutRecordWord(std::uint16_t(unit.cost), Field::Cost.offset);
    PutRecordWord(std::uint16_t(unit.attack), Field::Attack.offset);
    PutRecordWord(std::uint16_t(unit.health), Field::HealthPoints.offset);
    PutRecordWord(std::uint16_t(unit.range), Field::ShootingRange.offset);
    PutRecordWord(std::uint16_t(unit.radius), Field::ReviewRadius.offset);
    PutRecordWord(std::uint16_t(unit.speed), Field::Speed.offset);
    PutRecordWord(std::uint16_t(unit.shootingSpeed), Field::ShootingSpeed.offset);
    PutRecordWord(std::uint16_t(unit.buildTime), Field::BuildTime.offset);
    PutRecordByte(std::uint8_t(unit.upgrades), Field::UpgradesNeeded.offset);
    PutRecordWord(std::uint16_t(unit.threat), Field::ThreatLevel.offset);
    PutRecordWord(std::uint16_t(unit.turn), Field::TurnSpeed.offset);
    PutRecordWord(std::uint16_t(unit.command), Field::DefaultAiCommand.offset);
    PutRecordWord(std::uint16_t(unit.projectile), Field::ProjectileType.offset);
    PutRecordWord(std::uint16_t(unit.movement), Field::MovementType.offset);
    PutRecordWord(std::uint16_t(unit.picture + 63), Field::IconCode.offset);
    PrerequisiteMarks marks{};
    for (int flag : unit.prerequisites)
        marks[std::size_t(flag)] = true;
    CollectPrerequisites(marks);
}

bool writeUnit(const QString &path)
{
    QFile file(path);
    const QByteArray bytes = UnitRecordAsBytes().toByteArray() + QByteArray("TAILDATA");
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        std::fprintf(stderr,
                     "makesample: cannot write %s: %s\n",
                     qPrintable(path),
                     qPrintable(file.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && QByteArray(argv[1]) == "--army") {
        const QDir folder(QFile::decodeName(argv[2]));
        if (!folder.mkpath(QStringLiteral("."))) {
            std::fprintf(stderr, "makesample: cannot make the folder %s\n", argv[2]);
            return 1;
        }
        bool ok = true;
        for (const UnitStats &unit : Army) {
            setRecord(unit);
            ok &= writeUnit(folder.filePath(QLatin1String(unit.fileName)));
        }
        return ok ? 0 : 1;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: makesample OUTPUT_FILE\n       makesample --army FOLDER\n");
        return 2;
    }
    // The sample is the army's first unit: the trike.
    setRecord(Army[0]);
    return writeUnit(QFile::decodeName(argv[1])) ? 0 : 1;
}
