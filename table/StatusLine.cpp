#include "table/StatusLine.h"

#include "record/QuotedText.h"
#include "table/UnitFilterModel.h"
#include "table/UnitTableModel.h"

#include <QDir>
#include <QLabel>
#include <QStatusBar>
#include <QUndoStack>

#include <cstdlib>

StatusLine::StatusLine(QStatusBar &bar, UnitTableModel &units, UnitFilterModel &shown)
    : QObject(&bar)
    , model(units)
    , rows(shown)
    , shownStatus(new QLabel(&bar))
    , lastAction(new QLabel(&bar))
    , referenceStatus(new QLabel(&bar))
    , changeStatus(new QLabel(&bar))
{
    shownStatus->setObjectName(QStringLiteral("ShownStatus"));
    lastAction->setObjectName(QStringLiteral("LastAction"));
    referenceStatus->setObjectName(QStringLiteral("ReferenceStatus"));
    changeStatus->setObjectName(QStringLiteral("ChangeStatus"));
    bar.addWidget(shownStatus);
    bar.addWidget(lastAction, 1);
    // Permanent widgets stand at the right end and are not covered by the bar's temporary
    // messages, as the two on the left can be.
    bar.addPermanentWidget(referenceStatus);
    bar.addPermanentWidget(changeStatus);

    connect(&model, &QAbstractItemModel::dataChanged, this, [this] {
        // Cleared before the counts are shown, or an edit that leaves no changed cell would bring
        // back the time of an earlier write.
        writtenAt.clear();
        showCounts();
    });
    connect(&model, &QAbstractItemModel::modelReset, this, &StatusLine::showCounts);
    connect(&model, &QAbstractItemModel::rowsInserted, this, &StatusLine::showCounts);
    connect(&rows, &QAbstractItemModel::rowsInserted, this, &StatusLine::showCounts);
    connect(&rows, &QAbstractItemModel::rowsRemoved, this, &StatusLine::showCounts);
    connect(&rows, &QAbstractItemModel::layoutChanged, this, &StatusLine::showCounts);
    connect(&rows, &QAbstractItemModel::modelReset, this, &StatusLine::showCounts);
    connect(&model, &UnitTableModel::referenceChanged, this, &StatusLine::showReference);
    connect(&model.history(), &QUndoStack::indexChanged, this, &StatusLine::sayHistoryStep);
    showCounts();
    showReference();
}

StatusLine::~StatusLine()
{
    // The model may outlive this line, and clears its history as it goes.
    disconnect(&model.history(), nullptr, this, nullptr);
}

void StatusLine::say(const QString &text, const QString &whole)
{
    lastAction->setText(text);
    // Set each time, so that the tooltip of an earlier message does not stay on a new one.
    lastAction->setToolTip(whole);
}

void StatusLine::written(qsizetype files, qsizetype hidden)
{
    // To be called after the write's own dataChanged signals, since any that comes later clears
    // this text. For 3 files with 1 hidden, the time is followed by ": 3 files, 1 of them hidden
    // by the filter".
    writtenAt = ClockTime();
    if (hidden > 0)
        writtenAt += QStringLiteral(": %1, %2 of them hidden by the filter")
                         .arg(Counted(files, "file", "files"))
                         .arg(hidden);
    showCounts();
}

void StatusLine::forgetWrite()
{
    // Only the remembered text goes; the label keeps what it shows until the next showCounts().
    writtenAt.clear();
}

void StatusLine::showCounts()
{
    const qsizetype cells = model.changedCells();
    const int hidden = rows.hiddenRows();
    const qsizetype conflicts = model.openConflicts();
    const QString conflictsLeft
        = conflicts > 0
              ? Counted(conflicts, "conflict left", "conflicts left") + QStringLiteral("; ")
              : QString();
    if (model.rowCount() == 0 && !model.folder().isEmpty()) {
        shownStatus->setText(QStringLiteral("No unit files (*.wsa) in %1.")
                                 .arg(QuotedPath(QDir::toNativeSeparators(model.folder()))));
    } else {
        shownStatus->setText(hidden == 0 ? Counted(model.rowCount(), "unit shown", "units shown")
                                         : QStringLiteral("%1 of %2 shown; %3 hidden by the filter")
                                               .arg(rows.rowCount())
                                               .arg(Counted(model.rowCount(), "unit", "units"))
                                               .arg(hidden));
    }
    if (cells > 0) {
        changeStatus->setText(conflictsLeft
                              + QStringLiteral("%1 in %2")
                                    .arg(Counted(cells, "changed cell", "changed cells"),
                                         Counted(model.changedFiles(), "file", "files")));
    } else {
        changeStatus->setText(
            conflictsLeft
            + (writtenAt.isEmpty() ? QString() : QStringLiteral("Written at ") + writtenAt));
    }
}

void StatusLine::showReference()
{
    if (model.referenceFolder().isEmpty()) {
        referenceStatus->clear();
        referenceStatus->setToolTip(QString());
        return;
    }
    QString text = QStringLiteral("Compared with %1: %2 of %3 with a reference")
                       .arg(ShownPath(model.referenceFolder()))
                       .arg(model.unitsWithReference())
                       .arg(Counted(model.rowCount(), "unit", "units"));
    const QStringList &problems = model.referenceProblems();
    if (!problems.isEmpty())
        text += QStringLiteral("; %1 not read")
                    .arg(Counted(problems.size(), "reference file", "reference files"));
    referenceStatus->setText(text);
    // One problem to a line; with none the joined text is empty and clears an earlier tooltip.
    referenceStatus->setToolTip(problems.join(QLatin1Char('\n')));
}

void StatusLine::sayHistoryStep(int index)
{
    // A new step is said by what made it. An undo or a redo, from the menu, the keys or the
    // history, keeps the steps as they were: the same count, and going forward, the same step
    // next (a new step replacing an undone one is made before that one goes).
    const QUndoStack &history = model.history();
    // A click in the history can cross several steps at once: from index 5 to 2 is 3 steps back,
    // and the message names the step now on top, text(1).
    const int steps = std::abs(index - historyIndex);
    const bool back = index < historyIndex;
    // A push on top raises the count, and clearing a filled stack lowers it, so neither passes as
    // a redo or an undo. With 3 steps and the last undone, a push gives 3 again; only the
    // command's address then tells it from a redo.
    const bool same
        = history.count() == historyCount && (back || history.command(historyIndex) == nextRedo);
    if (same && steps > 0) {
        // The index counts the steps done. An undo from 3 to 2 took back command 2, the new index;
        // a redo from 2 to 3 made command 2 again, the new index less one.
        const QString what = history.text(back ? index : index - 1);
        say(steps == 1
                ? QStringLiteral("%1: %2.").arg(QLatin1String(back ? "Undone" : "Redone"), what)
                : QStringLiteral("%1 %2, to %3.")
                      .arg(QLatin1String(back ? "Undone" : "Redone"),
                           Counted(steps, "step", "steps"),
                           index == 0 ? QStringLiteral("the files as read")
                                      : QuotedText(history.text(index - 1))));
    }
    // Remembered after each signal, also when nothing was said, or the next comparison would start
    // from an old position.
    historyIndex = index;
    historyCount = history.count();
    // The pointer is only compared, never followed, as the stack may delete that command before
    // the next signal. At the top there is nothing to redo, hence null.
    nextRedo = index < historyCount ? history.command(index) : nullptr;
}
