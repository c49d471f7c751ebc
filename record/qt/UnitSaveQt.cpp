// The save where there are no POSIX calls: Qt's atomic save, which writes a complete new file
// and renames it over the old one. It keeps the rules of every save: a file that is not a
// regular file its owner may write is refused, and so is one that changed on disk since it was
// read, looked at once when the save is staged and again just before the rename. It keeps no
// owner, ACL or attributes beyond what QSaveFile keeps, and never writes in place.

#include "record/UnitSave.h"

#include "record/SaveRules.h"
#include "record/qt/QtFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace SystemFile;

struct UnitSave::Staged
{
    QString path;
    UnitRecordBytes record{};
    QByteArray tail;
    std::optional<UnitFileState> expected;
    AgreedBytes agreed;
    bool existed = true; // a file was there when the save was staged

    // Whether the file is as it was read: there with the same bytes, or, when it was gone at
    // staging, still gone.
    void checkUnchanged() const
    {
        if (!expected)
            return;
        if (isMissing(path)) {
            if (existed)
                RefuseChangeOnDisk(path);
            return;
        }
        UnitFileIdentity now;
        QByteArray onDisk;
        try {
            onDisk = readUnitFile(path, now);
        } catch (const UnitFileError &) {
            RefuseChangeOnDisk(path);
        }
        if (!existed || !MayWriteOver(onDisk, expected, tail, agreed))
            RefuseChangeOnDisk(path);
    }
};

UnitSave::UnitSave(const QString &path,
                   const UnitRecordBytes &record,
                   const QByteArray &tail,
                   const std::optional<UnitFileState> &expected,
                   const AgreedBytes &agreed)
    : staged(std::make_unique<Staged>(Staged{path, record, tail, expected, agreed}))
{
    const QFileInfo info(path);
    staged->existed = info.exists();
    if (staged->existed)
        requireSaveTarget(path, info);
    staged->checkUnchanged();
}

bool UnitSave::inPlace() const
{
    return false;
}

void UnitSave::commit(UnitFileState &onDisk)
{
    const Staged &s = *staged;
    QSaveFile file(s.path);
    const QByteArray bytes = SavedBytes(s.record, s.tail);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
        || file.write(bytes) != bytes.size())
        fail("write", s.path, file.errorString());
    // The last look before the rename; a refusal drops the new file with QSaveFile.
    s.checkUnchanged();
    if (!file.commit())
        fail("write", s.path, file.errorString());
    // Read back through a handle of its own: a file system that dropped the write is reported.
    QFile written(s.path);
    if (!written.open(QIODevice::ReadOnly) || !SameBytes(written.readAll(), s.record, s.tail))
        ReportWriteNotKept(s.path);
    onDisk = {identityOfPath(s.path), s.record};
}

const QString &UnitSave::path() const
{
    return staged->path;
}

UnitSave::~UnitSave() = default;
UnitSave::UnitSave(UnitSave &&) noexcept = default;
UnitSave &UnitSave::operator=(UnitSave &&) noexcept = default;
