#include "batch/Unit.h"

Unit LoadUnit(const QString &path)
{
    Unit unit{path, ReadUnitFile(path), {}};
    unit.edited = unit.file.record;
    return unit;
}

const SameFiles::Place *SameFiles::earlier(const Unit &unit, int line)
{
    const UnitFileIdentity &identity = unit.file.onDisk.identity;
    const auto [seen, isNew]
        = placeOf.try_emplace({identity.device, identity.inode}, Place{unit.path, line});
    return isNew ? nullptr : &seen->second;
}
