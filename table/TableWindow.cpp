#include "table/TableWindow.h"

#include "record/QuotedText.h"
#include "record/RecordError.h"
#include "table/CellDelegate.h"
#include "table/FrozenTableView.h"
#include "table/UnitTableModel.h"
#include "ui/EditorDialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>

#include <algorithm>
#include <cstdio>

namespace {

QString counted(qsizetype n, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

} // namespace

QString DiskChangeQuestion(const QStringList &quotedNames)
{
    const bool one = quotedNames.size() == 1;
    return QStringLiteral("%1 changed on disk since %2 read: %3. Write over %4?")
        .arg(counted(quotedNames.size(), "file has", "files have"),
             QLatin1String(one ? "it was" : "they were"),
             quotedNames.join(QLatin1String(", ")),
             QLatin1String(one ? "it" : "them"));
}

TableWindow::TableWindow(QWidget *parent)
    : QMainWindow(parent)
    , model(new UnitTableModel(this))
    , table(new FrozenTableView(this))
{
    setWindowTitle(QStringLiteral("Zarn Unit Table[*]"));
    resize(1000, 600);

    QMenu *fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    openFolderAction = fileMenu->addAction(QStringLiteral("&Open Folder…"));
    openFolderAction->setObjectName(QStringLiteral("OpenFolder"));
    openFolderAction->setShortcut(QKeySequence::Open);
    writeAction = fileMenu->addAction(QStringLiteral("&Write"));
    writeAction->setObjectName(QStringLiteral("Write"));
    writeAction->setShortcut(QKeySequence::Save);
    fileMenu->addSeparator();
    QAction *quit = fileMenu->addAction(QStringLiteral("&Quit"));
    quit->setShortcut(QKeySequence::Quit);

    table->setObjectName(QStringLiteral("Units"));
    table->setAccessibleName(QStringLiteral("Units"));
    delegate = new CellDelegate(*model, table);
    table->setItemDelegate(delegate);
    table->setModel(model);
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                           | QAbstractItemView::AnyKeyPressed);
    table->setTabKeyNavigation(true);
    table->setWordWrap(false);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->horizontalHeader()->setHighlightSections(false);
    setCentralWidget(table);

    shownStatus = new QLabel(this);
    shownStatus->setObjectName(QStringLiteral("ShownStatus"));
    changeStatus = new QLabel(this);
    changeStatus->setObjectName(QStringLiteral("ChangeStatus"));
    statusBar()->addWidget(shownStatus, 1);
    statusBar()->addPermanentWidget(changeStatus);

    prompts.askFolder = [this] {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Open Folder of Units"));
    };
    prompts.showFailure = [this](const QString &message) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        QMessageBox::critical(this, QCoreApplication::applicationName(), message);
    };
    prompts.askAboutChanges = [this] {
        return AskWriteDiscardCancel(
            this,
            QStringLiteral("%1 not written yet.\nWrite them?")
                .arg(counted(model->changedCells(), "change is", "changes are")));
    };
    prompts.askWriteOver = [this](const QStringList &names) {
        QStringList quoted;
        for (const QString &name : names)
            quoted << QuotedPath(name);
        QMessageBox box(QMessageBox::Warning,
                        QCoreApplication::applicationName(),
                        DiskChangeQuestion(quoted),
                        QMessageBox::NoButton,
                        this);
        QPushButton *writeButton = box.addButton(QStringLiteral("Write"), QMessageBox::AcceptRole);
        QPushButton *cancel = box.addButton(QMessageBox::Cancel);
        box.setDefaultButton(cancel);
        box.setEscapeButton(cancel);
        box.exec();
        return box.clickedButton() == writeButton;
    };

    connect(openFolderAction, &QAction::triggered, this, [this] {
        const QString folder = prompts.askFolder();
        if (!folder.isEmpty())
            showFolder(folder);
    });
    connect(writeAction, &QAction::triggered, this, [this] { write(); });
    connect(quit, &QAction::triggered, this, &QWidget::close);
    connect(model, &QAbstractItemModel::dataChanged, this, [this] {
        writtenAt.clear();
        showStatus();
    });
    connect(model, &QAbstractItemModel::modelReset, this, &TableWindow::showStatus);
    connect(model, &QAbstractItemModel::rowsInserted, this, &TableWindow::showStatus);
    showStatus();
}

TableWindow::~TableWindow() = default;

bool TableWindow::showFolder(const QString &folder)
{
    if (!maybeWriteChanges())
        return false;
    showUnits(UnitFilesIn(folder), QDir::toNativeSeparators(folder), folder);
    return true;
}

bool TableWindow::showFiles(const QStringList &files)
{
    if (!maybeWriteChanges())
        return false;
    showUnits(files, QString(), QString());
    return true;
}

void TableWindow::showUnits(const QStringList &files, const QString &title, const QString &folder)
{
    writtenAt.clear();
    if (folder.isEmpty())
        model->open(files);
    else
        model->openFolder(folder);
    watchShown();
    setWindowTitle(title.isEmpty() ? QStringLiteral("Zarn Unit Table[*]")
                                   : EscapedText(title) + QStringLiteral("[*] — Zarn Unit Table"));
    // Fitted to what the cells hold, with room for a bold changed value and a digit more, but
    // never wider than some twenty digits: the reason an unreadable file gives is long, and
    // shows whole in its tooltip and to a screen reader.
    table->resizeColumnsToContents();
    const int digit = table->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (int c = 0; c < model->columnCount(); ++c)
        table->setColumnWidth(c, std::min(table->columnWidth(c) + 3 * digit, 24 * digit));
    if (model->rowCount() > 0)
        table->setCurrentIndex(model->index(0, UnitTableModel::FileColumn + 1));
}

void TableWindow::watchShown()
{
    if (!watcher) {
        watcher = new QFileSystemWatcher(this);
        // A batch written by another program reports every file: the reports of one turn of
        // the event loop are looked at together, each file once.
        const auto look = [this] {
            model->refresh(QStringList(pendingFiles.begin(), pendingFiles.end()), pendingFolder);
            pendingFiles.clear();
            pendingFolder = false;
            lookPending = false;
            watchShown(); // a file replaced by a rename is watched no more
        };
        const auto later = [this, look] {
            if (!lookPending) {
                lookPending = true;
                QMetaObject::invokeMethod(this, look, Qt::QueuedConnection);
            }
        };
        connect(
            watcher, &QFileSystemWatcher::fileChanged, this, [this, later](const QString &path) {
                pendingFiles.insert(path);
                later();
            });
        connect(watcher, &QFileSystemWatcher::directoryChanged, this, [this, later] {
            pendingFolder = true;
            later();
        });
    }
    QStringList paths;
    if (!model->folder().isEmpty())
        paths << model->folder();
    for (int row = 0; row < model->rowCount(); ++row)
        paths << model->path(row);
    const QStringList watched = watcher->files() + watcher->directories();
    QStringList gone;
    for (const QString &path : watched) {
        if (!paths.contains(path))
            gone << path;
    }
    if (!gone.isEmpty())
        watcher->removePaths(gone);
    QStringList fresh;
    for (const QString &path : paths) {
        if (!watched.contains(path) && QFileInfo::exists(path))
            fresh << path;
    }
    if (!fresh.isEmpty())
        watcher->addPaths(fresh);
}

bool TableWindow::write()
{
    // A cell being edited is taken first, as Return would take it; a text it refuses stops the
    // write with its sentence.
    if (auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        editor && editor->parentWidget() == table->viewport()) {
        const QString refusal = model->refusalOf(table->currentIndex(), editor->text());
        if (!refusal.isEmpty()) {
            prompts.showFailure(refusal);
            return false;
        }
        emit delegate->commitData(editor);
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    // Another program's changes are written over only once the user has said so.
    const QStringList changedOnDisk = model->changedOnDisk();
    if (!changedOnDisk.isEmpty() && !prompts.askWriteOver(changedOnDisk))
        return false;
    try {
        model->write(changedOnDisk.isEmpty() ? DiskChange::Refuse : DiskChange::WriteOver);
    } catch (const RecordError &error) {
        showStatus();
        prompts.showFailure(error.message());
        return false;
    }
    writtenAt = ClockTime();
    showStatus();
    return true;
}

bool TableWindow::maybeWriteChanges()
{
    if (model->changedCells() == 0)
        return true;
    switch (prompts.askAboutChanges()) {
    case ChangesAnswer::Write:
        return write();
    case ChangesAnswer::Discard:
        return true;
    case ChangesAnswer::Cancel:
        break;
    }
    return false;
}

void TableWindow::closeEvent(QCloseEvent *event)
{
    if (maybeWriteChanges())
        event->accept();
    else
        event->ignore();
}

void TableWindow::showStatus()
{
    const qsizetype cells = model->changedCells();
    setWindowModified(cells > 0);
    shownStatus->setText(counted(model->rowCount(), "unit shown", "units shown"));
    if (cells > 0) {
        changeStatus->setText(QStringLiteral("%1 in %2")
                                  .arg(counted(cells, "changed cell", "changed cells"),
                                       counted(model->changedFiles(), "file", "files")));
    } else {
        changeStatus->setText(writtenAt.isEmpty() ? QString()
                                                  : QStringLiteral("Written at ") + writtenAt);
    }
}
