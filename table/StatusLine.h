#pragma once

// The table's status bar: how many units are shown and how many a filter hides, what the last
// command did (and what an undo or a redo took back), the reference compared with, and the
// changes not written or the time of the last Write. It follows the model by itself.

#include <QObject>
#include <QString>

class QLabel;
class QStatusBar;
class QUndoCommand;
class UnitFilterModel;
class UnitTableModel;

class StatusLine : public QObject
{
    Q_OBJECT

public:
    StatusLine(QStatusBar &bar, UnitTableModel &model, UnitFilterModel &rows);
    ~StatusLine() override;

    // What the last command did, with the whole of it as tooltip when it is long.
    void say(const QString &text, const QString &whole = QString());
    // A Write at this time; hidden rows among those written are said too.
    void written(qsizetype files, qsizetype hidden);
    // Forgets the last Write, as a new folder is shown.
    void forgetWrite();

    void showCounts();
    void showReference();

private:
    void sayHistoryStep(int index);

    UnitTableModel &model;
    UnitFilterModel &rows;
    QLabel *shownStatus;
    QLabel *lastAction;
    QLabel *referenceStatus;
    QLabel *changeStatus;
    QString writtenAt;
    // Where the history stood, to tell an undo or a redo from a new step.
    int historyIndex = 0, historyCount = 0;
    const QUndoCommand *nextRedo = nullptr;
};
