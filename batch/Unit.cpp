#include "batch/Unit.h"

#include "batch/UnitColumns.h"
#include "record/QuotedText.h"
#include "record/RecordError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

Unit LoadUnit(const QString &path)
{
    Unit unit{path, ReadUnitFile(path), {}};
    unit.edited = unit.file.record;
    return unit;
}

QByteArray ReadInputFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw RecordError(CannotMessage(QStringLiteral("open"), path, file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw RecordError(CannotMessage(QStringLiteral("read"), path, file.errorString()));
    return bytes;
}

void WriteOutputFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw RecordError(CannotMessage(QStringLiteral("write"), path, file.errorString()));
}

bool Unit::changed() const
{
    if (edited == file.record)
        return false;
    const QList<UnitColumn> &columns = UnitColumns();
    return std::any_of(columns.begin(), columns.end(), [this](const UnitColumn &column) {
        return FieldChanged(column, file.record, edited);
    });
}

const SameFiles::Place *SameFiles::earlier(const Unit &unit, int line)
{
    return earlier(unit.path, line);
}

const SameFiles::Place *SameFiles::earlier(const QString &path, int line)
{
    QByteArray key = FileKey(path);
    if (key.isEmpty()) // nothing there: only its own spelling names it
        key = QFileInfo(path).absoluteFilePath().toUtf8();
    const auto [seen, isNew] = placeOf.try_emplace(key, Place{path, line});
    return isNew ? nullptr : &seen->second;
}

namespace {

// A run of digits at i, as a number without its leading zeros, and where it ends.
QStringView digitsAt(const QString &text, qsizetype i, qsizetype &end)
{
    end = i;
    while (end < text.size() && text[end].isDigit())
        ++end;
    qsizetype first = i;
    while (first + 1 < end && text[first] == QLatin1Char('0'))
        ++first;
    return QStringView(text).sliced(first, end - first);
}

} // namespace

int NaturalOrder(const QString &a, const QString &b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype endA = 0, endB = 0;
            const QStringView x = digitsAt(a, i, endA), y = digitsAt(b, j, endB);
            if (x.size() != y.size())
                return x.size() < y.size() ? -1 : 1;
            if (const int order = x.compare(y); order != 0)
                return order;
            i = endA;
            j = endB;
            continue;
        }
        const QChar x = a[i].toCaseFolded(), y = b[j].toCaseFolded();
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    return QString::compare(a, b); // equal but for case or leading zeros: still one order
}

void RequireListableFolder(const QString &folder, const QString &verb)
{
    const QFileInfo info(folder);
    const char *reason = !info.exists()  ? "there is no such folder"
                         : !info.isDir() ? "it is not a folder"
                         : !info.isReadable() || !info.isExecutable()
                             ? "it is not a folder that can be read"
                             : nullptr;
    if (reason)
        throw RecordError(CannotMessage(verb, folder, QLatin1String(reason)));
}

QStringList UnitFilesIn(const QString &folder)
{
    const QDir dir(folder);
    // Matched here rather than by QDir's filter, whose case rule differs from platform to
    // platform: game folders from Windows hold TRIKE.WSA. A folder, a FIFO or a dangling link
    // that ends in .wsa is listed too, and shows why it cannot be read.
    QStringList names
        = dir.entryList(QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
    names.erase(std::remove_if(names.begin(),
                               names.end(),
                               [](const QString &name) {
                                   return !name.endsWith(QLatin1String(".wsa"),
                                                         Qt::CaseInsensitive);
                               }),
                names.end());
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return NaturalOrder(a, b) < 0;
    });
    QStringList paths;
    paths.reserve(names.size());
    for (const QString &name : names)
        paths << dir.filePath(name);
    return paths;
}
