/*
 * Decides whether a file on disk still holds what was read from it, and words the errors for a
 * save that was refused or went wrong. SameBytes is the shared test: MayWriteOver uses it to allow
 * a save, CompareWithDisk to report the file's state. The identity takes no part in either
 * decision.
 */
#include "record/UnitSave.h"

#include "record/QuotedText.h"
#include "record/SaveRules.h"
#include "record/SystemFile.h"

#include <algorithm>

bool UnitFileIdentity::operator==(const UnitFileIdentity &other) const
{
    // A chmod alone makes two identities differ through changedNs, even when the file's bytes are
    // the same.
    return device == other.device && inode == other.inode && size == other.size
           && modifiedNs == other.modifiedNs && changedNs == other.changedNs;
}

QByteArray SavedBytes(const UnitRecordBytes &record, const QByteArray &tail)
{
    return RecordAsBytes(record).toByteArray() + tail;
}

// The caller must pass at least 92 bytes, since the length is not checked here; anything after
// them is ignored.
UnitRecordBytes RecordOfBytes(const QByteArray &bytes)
{
    UnitRecordBytes record{};
    std::copy_n(bytes.constData(), record.size(), reinterpret_cast<char *>(record.data()));
    return record;
}

bool SameBytes(const QByteArray &onDisk, const UnitRecordBytes &record, const QByteArray &tail)
{
    const QByteArrayView bytes(onDisk);
    // The size goes first because first() and sliced() need at least 92 bytes: with a tail of 8,
    // only a file of 100 bytes gets past it.
    return bytes.size() == qsizetype(UnitRecordSize) + tail.size()
           && bytes.first(UnitRecordSize) == RecordAsBytes(record)
           && bytes.sliced(UnitRecordSize) == tail;
}

bool MayWriteOver(const QByteArray &onDisk,
                  const std::optional<UnitFileState> &expected,
                  const QByteArray &tail,
                  const AgreedBytes &agreed)
{
    // An agreed value that holds empty bytes is not the same as none: it permits writing over an
    // empty file.
    return !expected || SameBytes(onDisk, expected->record, tail) || (agreed && onDisk == *agreed);
}

void RefuseChangeOnDisk(const QString &path)
{
    throw UnitFileChangedError(
        CannotMessage(QStringLiteral("write"),
                      path,
                      QStringLiteral("The file changed on disk since it was read")));
}

void ReportWriteNotKept(const QString &path)
{
    throw UnitFileError(QuotedPath(path)
                        + QStringLiteral(" still holds the old record after the write: the file "
                                         "system did not keep it."));
}

void ReportWrittenElsewhere(const QString &path, const QStringList &holders)
{
    QStringList quoted;
    for (const QString &holder : holders)
        quoted << QuotedPath(holder);
    // Both texts go into one arg() call, here and below, so a "%2" inside a file name is not taken
    // for a placeholder.
    const QString where
        = holders.isEmpty()
              ? QStringLiteral("which no name in its folder leads to any more")
              : QStringLiteral("which %1 still %2")
                    .arg(quoted.join(QLatin1String(", ")),
                         holders.size() == 1 ? QStringLiteral("names") : QStringLiteral("name"));
    throw UnitFileReplacedError(
        QStringLiteral("Another program put a file of its own in the place of %1 while the save "
                       "wrote it: that name now leads to the other program's file, which was left "
                       "as it is, and the new record went to the file the name led to before, %2.")
            .arg(QuotedPath(path), where));
}

DiskState
CompareWithDisk(const QString &path, UnitFileState &seen, const QByteArray &tail, QByteArray *found)
{
    UnitFileIdentity now;
    QByteArray bytes;
    try {
        bytes = SystemFile::readUnitFile(path, now);
    } catch (const UnitFileError &) {
        // A file that is there but cannot be read counts as changed, so Gone is kept for a path
        // where nothing is found.
        return SystemFile::isMissing(path) ? DiskState::Gone : DiskState::Changed;
    }
    if (found)
        *found = bytes;
    if (!SameBytes(bytes, seen.record, tail))
        return DiskState::Changed;
    // Only the identity needs renewing, as the record was just found equal. A file replaced by an
    // identical copy thus stays Unchanged and its new inode is remembered.
    seen.identity = now;
    return DiskState::Unchanged;
}

QByteArray FileKey(const QString &path)
{
    return SystemFile::fileKey(path);
}
