// Writes examples/sample.wsa, the sample unit file: a record with every field the editor shows
// set to a value worth looking at, opaque bytes in a recognisable pattern, and eight bytes after
// the record to show that they survive a save.
//
// Usage: makesample OUTPUT_FILE

#include "record/PrerequisiteFlags.h"
#include "record/UnitFile.h"
#include "record/UnitRecord.h"

#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: makesample OUTPUT_FILE\n");
        return 2;
    }

    // Opaque bytes first, so that every field below is written over the pattern.
    for (std::size_t i = 0; i < UnitRecordSize; ++i)
        UnitRecord[i] = std::uint8_t(0xA0 ^ i);

    PutRecordWord(300, Field::Cost.offset);
    PutRecordWord(25, Field::Attack.offset);
    PutRecordWord(120, Field::HealthPoints.offset);
    PutRecordWord(4, Field::ShootingRange.offset);
    PutRecordWord(3, Field::ReviewRadius.offset);
    PutRecordWord(45, Field::Speed.offset);
    PutRecordWord(60, Field::ShootingSpeed.offset);
    PutRecordWord(80, Field::BuildTime.offset);
    PutRecordByte(1, Field::UpgradesNeeded.offset);
    PutRecordWord(100, Field::ThreatLevel.offset);
    PutRecordWord(5, Field::TurnSpeed.offset);
    PutRecordWord(3, Field::DefaultAiCommand.offset); // "Guard"
    PutRecordWord(23, Field::ProjectileType.offset);  // "Bullet"
    PutRecordWord(3, Field::MovementType.offset);     // "Wheeled"
    PutRecordWord(21 + 63, Field::IconCode.offset);   // picture 21

    PrerequisiteMarks marks{};
    marks[3] = true; // "Light Factory"
    marks[9] = true; // "Windtrap"
    CollectPrerequisites(marks);

    QFile file(QFile::decodeName(argv[1]));
    const QByteArray bytes = UnitRecordAsBytes().toByteArray() + QByteArray("TAILDATA");
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        std::fprintf(
            stderr, "makesample: cannot write %s: %s\n", argv[1], qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
