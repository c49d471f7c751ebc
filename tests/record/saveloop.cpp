// Helper of tst_unitfile: loads the unit file it is given, says so on stdout, then saves it over
// and over, each time with the record filled with the other of two patterns, until killed.

#include "record/UnitFile.h"
#include "record/UnitRecord.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    if (argc != 3)
        return 2;
    const unsigned start = unsigned(std::atoi(argv[2]));
    try {
        LoadUnitFile(QString::fromLocal8Bit(argv[1]));
        std::fputs("loaded\n", stdout);
        std::fflush(stdout);
        for (unsigned round = 0;; ++round) {
            UnitRecord.fill(std::uint8_t((start + round) % 255 + 1));
            SaveUnitFile();
        }
    } catch (const UnitFileError &error) {
        std::fprintf(stderr, "saveloop: %s\n", error.what());
        return 1;
    }
}
