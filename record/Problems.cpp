/*
 * Counts every message but stores only the first ones, so a long run of mistakes keeps the list
 * short and the total exact.
 */
#include "record/Problems.h"

#include "record/QuotedText.h"
#include "record/RecordError.h"

void Problems::add(const QString &message)
{
    if (shown.size() < MostShown)
        shown << Sentence(message);
    ++total;
}

QStringList Problems::lines() const
{
    QStringList messages = shown;
    // After 53 additions, 50 are kept and this line says 3 more.
    if (total > shown.size())
        messages << QStringLiteral("...and %1 more.").arg(total - shown.size());
    return messages;
}

void Problems::throwIfAny(const QString &outcome) const
{
    if (total == 0)
        return;
    QStringList messages = lines();
    messages << Sentence(outcome);
    throw CollectedErrors(messages);
}
