#include "batch/WriteSession.h"

#include "batch/BatchWrite.h"
#include "record/UnitSave.h"

QStringList ChangedOnDisk(const std::vector<const Unit *> &units,
                          std::map<QString, QByteArray> *found)
{
    QStringList paths;
    for (const Unit *unit : units) {
        UnitFileState seen = unit->file.onDisk;
        QByteArray bytes;
        if (CompareWithDisk(unit->path, seen, unit->file.tail, &bytes) != DiskState::Changed)
            continue;
        paths << unit->path;
        if (found)
            (*found)[unit->path] = bytes;
    }
    return paths;
}

bool WriteAskingAboutDiskChanges(const std::vector<Unit *> &units, const AskWriteOver &ask)
{
    if (!ask) {
        WriteUnits(units);
        return true;
    }
    const std::vector<const Unit *> looked(units.begin(), units.end());
    AgreedChanges agreed;
    for (;;) {
        // Asked about: each file another program changed, unless the user already agreed to
        // write over it exactly as it now is.
        std::map<QString, QByteArray> found;
        QStringList asked;
        for (const QString &path : ChangedOnDisk(looked, &found)) {
            const auto was = agreed.find(path);
            if (was == agreed.end() || was->second != found[path])
                asked << path;
        }
        if (!asked.isEmpty()) {
            if (!ask(asked))
                return false;
            for (const QString &path : asked)
                agreed[path] = found[path];
        }
        try {
            WriteUnits(units, agreed);
            return true;
        } catch (const UnitFileChangedError &) {
            // Changed between the look and the staging: asked about again. A refusal with
            // nothing new to ask about is no race but the failure itself.
            if (asked.isEmpty() && ChangedOnDisk(looked).isEmpty())
                throw;
        }
    }
}
