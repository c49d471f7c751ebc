// Helper of tst_unitfile, run as a child process so that it can be killed or left to hang.
//   filehelper saves PATH START [nobody]
//                                loads PATH, says "loaded" on stdout, then saves it over and over,
//                                 the record filled with START + 1, START + 2, ... (mod 255, never
//                                 0), writing one '+' to stdout after each completed save; with
//                                 "nobody", as uid/gid 65534 from the start.
//   filehelper loads PATH COUNT  loads PATH COUNT times and prints how many loads succeeded and
//                                 how many were refused as not a regular file; any other failure
//                                 ends it with status 1.

#include "record/UnitFile.h"
#include "record/UnitRecord.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <grp.h>
#include <unistd.h>

namespace {

int saveForever(const QString &path, unsigned start)
{
    LoadUnitFile(path);
    std::fputs("loaded\n", stdout);
    std::fflush(stdout);
    for (unsigned round = 0;; ++round) {
        UnitRecord.fill(std::uint8_t((start + round) % 255 + 1));
        SaveUnitFile();
        if (::write(STDOUT_FILENO, "+", 1) != 1)
            return 1;
    }
}

int loadRepeatedly(const QString &path, int count)
{
    int loaded = 0;
    int refused = 0;
    for (int i = 0; i < count; ++i) {
        try {
            LoadUnitFile(path);
            ++loaded;
        } catch (const UnitFileError &error) {
            if (!std::strstr(error.what(), "Not a regular file"))
                throw;
            ++refused;
        }
    }
    std::printf("%d loaded, %d refused\n", loaded, refused);
    return 0;
}

} // namespace

// Root's tests save as an ordinary user through this.
bool becomeNobody()
{
    return ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
}

int main(int argc, char *argv[])
{
    if (argc == 5 && std::strcmp(argv[4], "nobody") == 0) {
        if (!becomeNobody())
            return 3;
        --argc;
    }
    if (argc != 4)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[2]);
    try {
        if (std::strcmp(argv[1], "saves") == 0)
            return saveForever(path, unsigned(std::atoi(argv[3])));
        if (std::strcmp(argv[1], "loads") == 0)
            return loadRepeatedly(path, std::atoi(argv[3]));
    } catch (const UnitFileError &error) {
        std::fprintf(stderr, "filehelper: %s\n", error.what());
        return 1;
    }
    return 2;
}
