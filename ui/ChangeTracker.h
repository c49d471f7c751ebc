#pragma once

#include "record/UnitRecord.h"
#include "ui/RecordTransfer.h"

#include <QList>
#include <QString>

#include <optional>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QStatusBar;
class QWidget;

// The main window's controls whose changes are marked.
struct TrackedControls
{
    QWidget *window;
    QList<QLineEdit *> numberBoxes; // in the order of NumberBoxes
    QList<QLabel *> boxCaptions;    // likewise
    QComboBox *commandList;
    QLabel *commandCaption;
    QComboBox *projectileList;
    QLabel *projectileCaption;
    QGroupBox *movement;
    QListWidget *prerequisites;
    QFrame *iconPanel;
    QWidget *iconMark; // shown around the panel while the icon differs
    QWidget *preview;
    QStatusBar *statusBar;
};

// What the window tells of changes: it keeps the record as the file holds it and the controls'
// values for it, and from one comparison of the values shown with those marks what differs
// (bold captions, a sunken icon panel), sets the window's modified flag and answers whether
// anything is unwritten. It also marks red the boxes whose text their field cannot take, gives
// each control the facts of its field and says in the status bar which file is open, whether
// it is written and what happened on disk.
class ChangeTracker
{
public:
    explicit ChangeTracker(const TrackedControls &controls);

    // The file now holds record, which the controls show as values; writtenAt, when not empty,
    // is the time of the Write that put it there.
    void takeAsWritten(const UnitRecordBytes &record,
                       const ControlValues &values,
                       const QString &writtenAt = QString());
    // Whether the values last shown differ from those written: a text that stands for the
    // written value ("0300" for 300) is no change.
    bool hasUnsavedChanges() const { return unsaved; }

    // Marks a box whose text its field cannot take, or clears the mark.
    void checkBox(std::size_t box);
    // Compares the controls' values now with those written, and shows the marks, facts, flag
    // and status texts for them.
    void show(const ControlValues &now);
    // What another program did to the file, for the status bar; empty to say nothing.
    void sayOnDisk(const QString &text);

private:
    void
    showListMarks(const ControlValues &now, const ControlValues *was, const UnitRecordBytes *file);
    // The modified flag and the status bar's texts.
    void showStatus();

    TrackedControls controls;
    QLabel *fileStatus;
    QLabel *diskStatus;
    QLabel *writeStatus;
    std::optional<UnitRecordBytes> written;
    std::optional<ControlValues> writtenValues;
    QString writtenAt;
    bool unsaved = false;
};
