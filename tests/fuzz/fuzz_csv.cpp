// The CSV reader, on any bytes and with each separator it takes (the first byte picks a comma,
// a semicolon or a tab): it never crashes or hangs, and what it reads, written back with the CSV
// writer and the same separator, reads again as the same cells.

#include "batch/Csv.h"
#include "record/RecordError.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fault(const char *what)
{
    std::fprintf(stderr, "fuzz_csv: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const char separator = ",;\t"[data[0] % 3];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    QList<CsvRecord> records;
    try {
        records = ReadCsv(bytes, separator);
    } catch (const RecordError &error) {
        if (!error.message().startsWith(QLatin1String("line ")) || !error.message().endsWith('.'))
            fault("a refusal that does not name its line");
        return 0;
    }
    int line = 0;
    QByteArray written;
    for (const CsvRecord &record : records) {
        if (record.line <= line || record.cells.isEmpty())
            fault("records out of line order, or empty");
        line = record.line;
        written += CsvLine(record.cells, separator);
    }
    QList<CsvRecord> again;
    try {
        again = ReadCsv(written, separator);
    } catch (const RecordError &) {
        fault("what the writer wrote does not read back");
    }
    if (again.size() != records.size())
        fault("a different number of records read back");
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (again[i].cells != records[i].cells)
            fault("different cells read back");
    }
    return 0;
}
