#include "batch/ReferenceUnits.h"

#include "batch/Unit.h"
#include "record/RecordError.h"

#include <QFileInfo>

NameMatch::NameMatch(const QStringList &theirNames)
{
    for (const QString &name : theirNames) {
        exact.insert(name, name);
        const QString key = name.toCaseFolded();
        // Two names alike but for case (on a file system that keeps both) match neither.
        folded.insert(key, folded.contains(key) ? QString() : name);
    }
}

QString NameMatch::find(const QString &ours) const
{
    if (const auto found = exact.constFind(ours); found != exact.constEnd())
        return *found;
    return folded.value(ours.toCaseFolded());
}

ReferenceUnits ReferenceUnits::load(const QString &folder)
{
    RequireListableFolder(folder, QStringLiteral("compare with"));
    ReferenceUnits loaded;
    loaded.shownFolder = folder;
    QStringList names;
    for (const QString &path : UnitFilesIn(folder)) {
        const QString name = QFileInfo(path).fileName();
        names << name;
        try {
            // Read once, as the bytes of its record alone: nothing here can write it.
            loaded.records.insert(name, LoadUnit(path).file.record);
        } catch (const RecordError &error) {
            loaded.messages << error.message();
            loaded.problemOf.insert(name, error.message());
        }
    }
    loaded.names = NameMatch(names);
    return loaded;
}

const UnitRecordBytes *ReferenceUnits::recordFor(const QString &name) const
{
    const auto found = records.constFind(names.find(name));
    return found == records.constEnd() ? nullptr : &*found;
}

QString ReferenceUnits::problemFor(const QString &name) const
{
    return problemOf.value(names.find(name));
}
