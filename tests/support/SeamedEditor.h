#pragma once

// The main window with its seams replaced, so that no dialog has to be driven: Open takes
// nextOpenPath as the chosen file, failures and notices are collected in order, and the
// questions about unsaved changes and about a file changed on disk take their queued answers in
// turn (Cancel when none are left).

#include "record/UnitFile.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QStringList>

class SeamedEditor
{
public:
    explicit SeamedEditor(TForm1 &form)
        : form(form)
    {
        form.prompts = EditorPrompts{
            [this] { return nextOpenPath; },
            [this](const QString &message) { failures << message; },
            [this](const QString &message) {
                failures << message;
                warnings << message;
            },
            [this](const QString &message) { notices << message; },
            [this] {
                ++questions;
                return answers.isEmpty() ? ChangesAnswer::Cancel : answers.takeFirst();
            },
            [this](const QString &fileName) {
                diskQuestions << fileName;
                return !diskAnswers.isEmpty() && diskAnswers.takeFirst();
            },
        };
    }

    // "Unit" › "Open" of path; true when it opened with nothing reported.
    bool open(const QString &path)
    {
        nextOpenPath = path;
        const qsizetype before = failures.size();
        form.Open1->trigger();
        return failures.size() == before && UnitFileName == path;
    }

    // "Unit" › "Write"; true when nothing was reported.
    bool write()
    {
        const qsizetype before = failures.size();
        form.Write1->trigger();
        return failures.size() == before;
    }

    TForm1 &form;
    QStringList failures; // every message, in order
    QStringList warnings; // those about a typed value
    QStringList notices;  // what is no failure: the copies saves cut off left
    QString nextOpenPath;
    QList<TForm1::ChangesAnswer> answers;
    int questions = 0;
    QList<bool> diskAnswers;   // true: write over the change on disk
    QStringList diskQuestions; // the file name each such question gave
};
