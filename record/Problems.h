#pragma once

#include <QString>
#include <QStringList>

// The mistakes a command finds before it writes anything, so that one run reports them all.
// Only the first MostShown are kept; the rest are counted.
class Problems
{
public:
    static constexpr qsizetype MostShown = 50;

    void add(const QString &message);
    qsizetype count() const { return total; }
    // The problems kept, then "...and N more." for the rest: the one cap of every list of
    // mistakes a command or a window says.
    QStringList lines() const;
    // Throws CollectedErrors with the problems, "...and N more." past the first MostShown, and then
    // outcome; does nothing when there are none.
    void throwIfAny(const QString &outcome) const;

private:
    QStringList shown;
    qsizetype total = 0;
};
