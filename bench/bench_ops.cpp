// Times the editor's own operations in microseconds: Open plus show of a unit file, Write of an
// edited record, and one fill of the icon picker's grid. Each figure is the median, with its
// quartiles, over batches of repeated calls.
//
// Usage: bench_ops UNIT_FILE                 timings
//        bench_ops UNIT_FILE --callgrind OP  runs OP (open, write or grid) once under callgrind's
//                                            instrumentation, for an instruction count

#include "stats.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#ifdef ZARN_HAVE_CALLGRIND
#include <valgrind/callgrind.h>
#endif

#include <cstdio>
#include <functional>
#include <map>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2 && !(argc == 4 && QByteArray(argv[2]) == "--callgrind")) {
        std::fprintf(stderr, "usage: bench_ops UNIT_FILE [--callgrind open|write|grid]\n");
        return 2;
    }
    // Saves sync to disk; a RAM-backed folder keeps the disk's latency out of the figure.
    QTemporaryDir dir(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/zarn-bench-XXXXXX")
                                                : QDir::tempPath() + "/zarn-bench-XXXXXX");
    const QString unitFile = dir.filePath("unit.wsa");
    if (!QFile::copy(QFile::decodeName(argv[1]), unitFile)) {
        std::fprintf(stderr, "bench_ops: cannot copy %s\n", argv[1]);
        return 1;
    }

    TForm1 form;
    TForm2 picker;
    form.setIconPicker(&picker);
    form.prompts.showFailure = [](const QString &message) {
        std::fprintf(stderr, "bench_ops: %s\n", qPrintable(message));
        std::exit(1);
    };
    form.show();
    form.loadFile(unitFile);
    picker.show(); // an activation fills the grid of a picker that is shown

    unsigned edit = 0;
    const std::map<QByteArray, std::function<void()>> operations = {
        {"open",
         [&] {
             form.loadFile(unitFile);
         }},
        {"write",
         [&] {
             form.LabeledEdit1->setText(QString::number(++edit % 1000));
             form.writeFile();
         }},
        {"grid",
         [&] {
             form.FormActivate();
         }},
    };

    if (argc == 4) {
        const auto op = operations.find(argv[3]);
        if (op == operations.end())
            return 2;
        op->second(); // warm up outside the count
#ifdef ZARN_HAVE_CALLGRIND
        CALLGRIND_START_INSTRUMENTATION;
        op->second();
        CALLGRIND_STOP_INSTRUMENTATION;
#else
        std::fprintf(stderr, "bench_ops: built without valgrind's callgrind.h\n");
        return 1;
#endif
        return 0;
    }

    const int batches = 31;
    const int perBatch = 50;
    for (const auto &[name, operation] : operations) {
        operation();
        QList<double> micros;
        for (int b = 0; b < batches; ++b) {
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < perBatch; ++i)
                operation();
            micros << double(timer.nsecsElapsed()) / 1e3 / perBatch;
        }
        std::printf("%-6s %s\n", name.constData(), qPrintable(describe(summarize(micros), "us")));
    }
    return 0;
}
