#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

// The one base of every failure the editor and its tools report: a message for the user, in plain
// words, that names the file or the box and the reason. what() gives it in UTF-8 for programs that
// want bytes.
class RecordError : public std::runtime_error
{
public:
    explicit RecordError(const QString &message)
        : std::runtime_error(message.toStdString())
        , text(message)
    {
    }

    const QString &message() const { return text; }

private:
    QString text;
};

// A failure to load or save a unit file.
class UnitFileError : public RecordError
{
public:
    using RecordError::RecordError;
};

// A value that its field cannot hold; box is the field's index in NumberBoxes.
class BoxValueError : public RecordError
{
public:
    BoxValueError(int box, const QString &message)
        : RecordError(message)
        , box(box)
    {
    }

    int box;
};

// Words on a command line that the program does not take.
class UsageError : public RecordError
{
public:
    using RecordError::RecordError;
};

// Every mistake one pass found, each a sentence, the last saying what came of them; message()
// gives them all, one a line.
class CollectedErrors : public RecordError
{
public:
    explicit CollectedErrors(const QStringList &messages)
        : RecordError(messages.join(QLatin1Char('\n')))
        , messages(messages)
    {
    }

    QStringList messages;
};
