/*
 * Wraps CannotMessage's sentence in a UnitFileError, so that file failures share one wording.
 */
#include "record/SystemFile.h"

#include "record/QuotedText.h"

namespace SystemFile {

void fail(const char *verb, const QString &path, const QString &reason)
{
    throw UnitFileError(CannotMessage(QLatin1String(verb), path, reason));
}

} // namespace SystemFile
