// Any file of 92 bytes or more, loaded, shown, collected with no edit and saved, must come back
// byte for byte. Any shorter file must fail to load and change nothing.

#include "record/UnitFile.h"
#include "record/UnitRecord.h"
#include "ui/RecordTransfer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fault(const char *what)
{
    std::fprintf(stderr, "fuzz_unitfile: %s\n", what);
    std::abort();
}

// A RAM-backed folder where there is one, so that the syncs of every save cost nothing.
QTemporaryDir &workDir()
{
    static QTemporaryDir dir(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/zarn-fuzz-XXXXXX")
                                                       : QDir::tempPath() + "/zarn-fuzz-XXXXXX");
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = workDir().filePath("unit.wsa");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(input) != input.size())
            fault("cannot write the input file");
    }

    // A state that a failing load must leave exactly as it is.
    UnitRecord.fill(0x5A);
    const UnitRecordBytes recordBefore = UnitRecord;
    UnitFileName = QStringLiteral("previous.wsa");
    UnitFileTail = QByteArray("previous tail");

    try {
        LoadUnitFile(path);
    } catch (const UnitFileError &) {
        if (size >= UnitRecordSize)
            fault("a file of 92 bytes or more failed to load");
        if (UnitRecord != recordBefore || UnitFileName != "previous.wsa"
            || UnitFileTail != "previous tail") {
            fault("a failed load changed the editor's state");
        }
        return 0;
    }
    if (size < UnitRecordSize)
        fault("a file shorter than 92 bytes loaded");

    CollectRecord(ShowRecord());
    SaveUnitFile();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fault("cannot read the saved file");
    if (file.readAll() != input)
        fault("the saved file differs from the loaded one");
    return 0;
}
