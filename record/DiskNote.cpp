/*
 * Makes notes stamped with the current time and words them for a window; kind alone picks the
 * sentence, and the time and reason go in only where that sentence has a place for them.
 */
#include "record/DiskNote.h"

#include "record/QuotedText.h"

DiskNote DiskNote::seen(Kind kind, const QString &reason)
{
    return DiskNote{kind, ClockTime(), reason};
}

QString DiskNote::text() const
{
    switch (kind) {
    case Kind::None:
        return QString();
    case Kind::Reloaded:
        return QStringLiteral("Reloaded: changed on disk at ") + at;
    case Kind::EditsKept:
        return QStringLiteral("Changed on disk");
    case Kind::NotReloaded:
        return QStringLiteral("Changed on disk at %1, not reloaded: %2").arg(at, reason);
    case Kind::Removed:
        return QStringLiteral("Removed on disk at ") + at;
    case Kind::New:
        return QStringLiteral("New on disk at ") + at;
    }
    return QString();
}

bool DiskNote::operator==(const DiskNote &other) const
{
    // The time counts too, so the same change seen a second later is a different note.
    return kind == other.kind && at == other.at && reason == other.reason;
}
