#include "record/SystemFile.h"

#include <QDir>

namespace SystemFile {

void fail(const char *verb, const QString &path, const QString &reason)
{
    QString message = QStringLiteral("Cannot %1 \"%2\": %3")
                          .arg(QLatin1String(verb), QDir::toNativeSeparators(path), reason);
    if (!message.endsWith(QLatin1Char('.')))
        message += QLatin1Char('.'); // every message is a sentence
    throw UnitFileError(message);
}

} // namespace SystemFile
