#include "cli/CommandSupport.h"

#include "record/QuotedText.h"
#include "record/RecordError.h"

CommandResult RunCommand(const std::function<void(CommandResult &)> &body)
{
    CommandResult result;
    try {
        body(result);
    } catch (const UsageError &error) {
        result.status = Usage;
        result.messages << Sentence(error.message());
    } catch (const CollectedErrors &failures) {
        // Collected messages are taken as they stand, without the Sentence() call the single
        // failures get.
        result.status = Failed;
        result.messages << failures.messages;
    } catch (const RecordError &failure) {
        result.status = Failed;
        result.messages << Sentence(failure.message());
    }
    return result;
}

QString HexBytes(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes.toByteArray().toHex(' '));
}

QString Offsets(std::size_t first, std::size_t last)
{
    return first == last ? QString::number(first) : QStringLiteral("%1-%2").arg(first).arg(last);
}

char SeparatorNamed(const QString &value)
{
    if (value == QLatin1String(","))
        return ',';
    if (value == QLatin1String(";"))
        return ';';
    // Accepts a real tab, the two characters \t, which many shells pass on unexpanded, and the
    // word.
    if (value == QLatin1String("\t") || value == QLatin1String("\\t")
        || value == QLatin1String("tab"))
        return '\t';
    throw UsageError(
        QStringLiteral("--separator takes \",\", \";\" or tab, not %1.").arg(QuotedText(value)));
}
