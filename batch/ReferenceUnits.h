#pragma once

// A second folder of units to compare with, often the game's as shipped: read once, as the
// records alone, and never written. A unit is matched to its reference by file name: the same
// name, else the one name that is the same in another case (a mod's trike.wsa and the game's
// TRIKE.WSA). zarn-unit diff and the table match by this one rule.

#include "record/UnitRecord.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

// Which of their names matches each of ours.
class NameMatch
{
public:
    NameMatch() = default;
    explicit NameMatch(const QStringList &theirNames);

    // Their name that ours matches; empty for none.
    QString find(const QString &ours) const;

private:
    QHash<QString, QString> exact;
    QHash<QString, QString> folded; // by case-folded name; empty where two names fold alike
};

class ReferenceUnits
{
public:
    ReferenceUnits() = default;
    // Reads every unit file of the folder; one that cannot be read is kept as its message.
    // Throws RecordError, "Cannot compare with "FOLDER": REASON.", when it cannot be listed.
    static ReferenceUnits load(const QString &folder);

    const QString &folder() const { return shownFolder; }
    // The record of the reference unit that matches the name, or nullptr.
    const UnitRecordBytes *recordFor(const QString &name) const;
    // Why the reference unit that matches the name could not be read; empty when it could, or
    // when none matches.
    QString problemFor(const QString &name) const;
    // Every reference file that could not be read, as its message, in the folder's order.
    const QStringList &problems() const { return messages; }

private:
    QString shownFolder;
    QHash<QString, UnitRecordBytes> records; // by file name
    QHash<QString, QString> problemOf;       // by file name
    QStringList messages;
    NameMatch names;
};

// The unit files of two folders, by file name, each of ours with the name of its match in
// theirs, as the table matches a unit with its reference.
struct MatchedFolders
{
    QMap<QString, QString> ours, theirs; // file name -> path
    QMap<QString, QString> matched;      // our name -> theirs
    QStringList names; // every name but a matched one of theirs, as a file manager sorts them
};

MatchedFolders MatchFolders(const QString &folder, const QString &reference);
