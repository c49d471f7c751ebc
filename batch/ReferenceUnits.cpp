/*
 * Pairs the unit files of two folders by file name. ReferenceUnits::load reads each file into a
 * record or an error message, both under its file name, and builds the NameMatch once the listing
 * is complete. recordFor and problemFor then turn a caller's name into the reference's own
 * spelling before they look it up. MatchFolders applies the same match to paths alone and opens no
 * unit file.
 */
#include "batch/ReferenceUnits.h"

#include "batch/Unit.h"
#include "record/RecordError.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>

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
    // The exact name goes first, so Trike.wsa and TRIKE.wsa in one folder each still find their
    // own twin; only a third spelling finds neither.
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
    // Names that failed to load are included, or problemFor could not find their messages.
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

MatchedFolders MatchFolders(const QString &folder, const QString &reference)
{
    MatchedFolders m;
    for (const QString &path : UnitFilesIn(folder))
        m.ours.insert(QFileInfo(path).fileName(), path);
    for (const QString &path : UnitFilesIn(reference))
        m.theirs.insert(QFileInfo(path).fileName(), path);
    const NameMatch match(m.theirs.keys());
    QSet<QString> theirsMatched;
    for (const QString &name : m.ours.keys()) {
        if (const QString other = match.find(name); !other.isEmpty()) {
            m.matched.insert(name, other);
            // Two of ours may match the same name of theirs; the set holds it once, and the loop
            // below leaves it out.
            theirsMatched.insert(other);
        }
    }
    m.names = m.ours.keys();
    for (const QString &name : m.theirs.keys()) {
        if (!theirsMatched.contains(name))
            m.names << name;
    }
    std::sort(m.names.begin(), m.names.end(), [](const QString &x, const QString &y) {
        return NaturalOrder(x, y) < 0;
    });
    return m;
}
