#include "widgets/Questions.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>

namespace {

// The program's name as its windows give it ("Zarn Unit Table"), where it sets one; the editor
// sets none, and its boxes carry the program's file name.
QString boxTitle()
{
    return QGuiApplication::applicationDisplayName();
}

// Said on standard error too, on one line, for whoever started the program from a terminal or
// a script, where no one may see the box.
void sayOnStandardError(const QString &message)
{
    QString line = message;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fprintf(
        stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(line));
    std::fflush(stderr);
}

} // namespace

bool MaybeWriteChanges(bool unwritten,
                       const std::function<ChangesAnswer()> &ask,
                       const std::function<bool()> &write)
{
    if (!unwritten)
        return true;
    switch (ask()) {
    case ChangesAnswer::Write:
        return write();
    case ChangesAnswer::Discard:
        return true;
    case ChangesAnswer::Cancel:
        break;
    }
    return false;
}

void ShowFailureBox(QWidget *parent, const QString &message)
{
    sayOnStandardError(message);
    QMessageBox::critical(parent, boxTitle(), message);
}

void ShowNoticeBox(QWidget *parent, const QString &message)
{
    sayOnStandardError(message);
    QMessageBox::information(parent, boxTitle(), message);
}

void ShowWarningBox(QWidget *parent, const QString &message)
{
    QMessageBox::warning(parent, boxTitle(), message);
}

ChangesAnswer AskWriteDiscardCancel(QWidget *parent, const QString &question)
{
    QMessageBox box(QMessageBox::Warning, boxTitle(), question, QMessageBox::NoButton, parent);
    QPushButton *write = box.addButton(QStringLiteral("Write"), QMessageBox::AcceptRole);
    QPushButton *discard = box.addButton(QMessageBox::Discard);
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(write);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == write)
        return ChangesAnswer::Write;
    if (box.clickedButton() == discard)
        return ChangesAnswer::Discard;
    return ChangesAnswer::Cancel;
}

bool AskWriteOverOrCancel(QWidget *parent, const QString &question)
{
    QMessageBox box(QMessageBox::Warning, boxTitle(), question, QMessageBox::NoButton, parent);
    QPushButton *write = box.addButton(QStringLiteral("Write"), QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    // Another program's work is at stake: only a deliberate choice writes over it.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == write;
}
