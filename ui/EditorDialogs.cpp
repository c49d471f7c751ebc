#include "ui/EditorDialogs.h"

#include "record/QuotedText.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>

QString RunOpenDialog(QFileDialog *dialog)
{
    const int answer = dialog->exec();
    // A completion list still open when Return accepted the dialog would stay over this window
    // and take the next key press.
    for (QCompleter *completer : dialog->findChildren<QCompleter *>()) {
        if (completer->popup())
            completer->popup()->hide();
    }
    if (answer != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return QString();
    const QString path = dialog->selectedFiles().constFirst();
    // Offer the same file again next time.
    dialog->selectFile(path);
    return path;
}

bool AskAboutDiskChangeBox(QWidget *parent, const QString &fileName)
{
    return AskWriteOverOrCancel(
        parent,
        QStringLiteral("%1 has changed on disk since it was opened. Write over it?")
            .arg(QuotedPath(fileName)));
}

ChangesAnswer AskAboutChangesBox(QWidget *parent, const QString &unitFile)
{
    return AskWriteDiscardCancel(parent,
                                 QStringLiteral("The unit has changes that are not written yet.\n"
                                                "Write them to %1?")
                                     .arg(QuotedPath(unitFile)));
}
