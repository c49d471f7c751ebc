#include "table/TableWindow.h"

#include "batch/Csv.h"
#include "batch/UnitColumns.h"
#include "record/QuotedText.h"
#include "record/RecordError.h"
#include "table/BulkEditDialog.h"
#include "table/CellDelegate.h"
#include "table/ColumnLayout.h"
#include "table/FrozenTableView.h"
#include "table/IconCellDelegate.h"
#include "table/ListCellDelegate.h"
#include "table/NumberCellDelegate.h"
#include "table/PrerequisitesCellDelegate.h"
#include "table/UnitFilterModel.h"
#include "table/UnitTableModel.h"
#include "widgets/Questions.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QUndoView>

#include <algorithm>

namespace {

} // namespace

QString DiskChangeQuestion(const QStringList &quotedNames)
{
    const bool one = quotedNames.size() == 1;
    return QStringLiteral("%1 changed on disk since %2 read: %3. Write over %4?")
        .arg(Counted(quotedNames.size(), "file has", "files have"),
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
    filter = new UnitFilterModel(*model, this);

    table->setObjectName(QStringLiteral("Units"));
    table->setAccessibleName(QStringLiteral("Units"));
    installCellDelegates();
    table->setModel(filter);
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                           | QAbstractItemView::AnyKeyPressed);
    table->setTabKeyNavigation(true);
    table->setWordWrap(false);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->horizontalHeader()->setHighlightSections(false);
    table->horizontalHeader()->setSectionsClickable(true);
    table->horizontalHeader()->setSortIndicatorShown(false);
    setCentralWidget(table);

    createMenus();
    createFilterBar();

    shownStatus = new QLabel(this);
    shownStatus->setObjectName(QStringLiteral("ShownStatus"));
    lastAction = new QLabel(this);
    lastAction->setObjectName(QStringLiteral("LastAction"));
    referenceStatus = new QLabel(this);
    referenceStatus->setObjectName(QStringLiteral("ReferenceStatus"));
    changeStatus = new QLabel(this);
    changeStatus->setObjectName(QStringLiteral("ChangeStatus"));
    statusBar()->addWidget(shownStatus);
    statusBar()->addWidget(lastAction, 1);
    statusBar()->addPermanentWidget(referenceStatus);
    statusBar()->addPermanentWidget(changeStatus);

    prompts.askFolder = [this] {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Open Folder of Units"));
    };
    prompts.askReferenceFolder = [this] {
        return QFileDialog::getExistingDirectory(this,
                                                 QStringLiteral("Compare With Folder of Units"));
    };
    prompts.showFailure = [this](const QString &message) {
        ShowFailureBox(this, message);
    };
    prompts.askAboutChanges = [this] {
        return AskWriteDiscardCancel(
            this,
            QStringLiteral("%1 not written yet.\nWrite %2?")
                .arg(Counted(model->changedCells(), "change is", "changes are"),
                     QLatin1String(model->changedCells() == 1 ? "it" : "them")));
    };
    prompts.askWriteOver = [this](const QStringList &names) {
        QStringList quoted;
        for (const QString &name : names)
            quoted << QuotedPath(name);
        return AskWriteOverOrCancel(this, DiskChangeQuestion(quoted));
    };

    connect(table->horizontalHeader(), &QHeaderView::sectionClicked, this, &TableWindow::sortBy);
    connect(model, &QAbstractItemModel::dataChanged, this, [this] {
        writtenAt.clear();
        showStatus();
    });
    connect(model, &QAbstractItemModel::modelReset, this, &TableWindow::showStatus);
    connect(model, &QAbstractItemModel::rowsInserted, this, &TableWindow::showStatus);
    connect(filter, &QAbstractItemModel::rowsInserted, this, &TableWindow::showStatus);
    connect(filter, &QAbstractItemModel::rowsRemoved, this, &TableWindow::showStatus);
    connect(filter, &QAbstractItemModel::layoutChanged, this, &TableWindow::showStatus);
    connect(filter, &QAbstractItemModel::modelReset, this, &TableWindow::showStatus);
    connect(model, &UnitTableModel::referenceChanged, this, &TableWindow::showReferenceStatus);
    connect(&model->history(), &QUndoStack::indexChanged, this, &TableWindow::sayHistoryStep);
    showStatus();
    showReferenceStatus();
}

void TableWindow::installCellDelegates()
{
    // One editor a kind of cell; the file names take none.
    auto *numbers = new NumberCellDelegate(*model, table);
    auto *lists = new ListCellDelegate(table);
    auto *prerequisites = new PrerequisitesCellDelegate(table);
    auto *icons = new IconCellDelegate(table);
    for (int column = UnitTableModel::FileColumn + 1; column < model->columnCount(); ++column) {
        CellDelegate *delegate = nullptr;
        switch (UnitTableModel::fieldOf(column).kind) {
        case ColumnKind::Number:
            delegate = numbers;
            break;
        case ColumnKind::List:
        case ColumnKind::Movement:
            delegate = lists;
            break;
        case ColumnKind::Prerequisites:
            delegate = prerequisites;
            break;
        case ColumnKind::Icon:
            delegate = icons;
            break;
        }
        table->setItemDelegateForColumn(column, delegate);
    }
    for (CellDelegate *delegate : {static_cast<CellDelegate *>(numbers),
                                   static_cast<CellDelegate *>(lists),
                                   static_cast<CellDelegate *>(prerequisites),
                                   static_cast<CellDelegate *>(icons)}) {
        connect(delegate,
                &CellDelegate::valueForSelection,
                this,
                [this, delegate](QWidget *editor, const QString &value) {
                    if (setSelected(value))
                        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
                });
    }
}

void TableWindow::createMenus()
{
    QMenu *fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    openFolderAction = fileMenu->addAction(QStringLiteral("&Open Folder…"));
    openFolderAction->setObjectName(QStringLiteral("OpenFolder"));
    openFolderAction->setShortcut(QKeySequence::Open);
    compareAction = fileMenu->addAction(QStringLiteral("&Compare With Folder…"));
    compareAction->setObjectName(QStringLiteral("CompareWithFolder"));
    writeAction = fileMenu->addAction(QStringLiteral("&Write"));
    writeAction->setObjectName(QStringLiteral("Write"));
    writeAction->setShortcut(QKeySequence::Save);
    fileMenu->addSeparator();
    QAction *quit = fileMenu->addAction(QStringLiteral("&Quit"));
    quit->setShortcut(QKeySequence::Quit);

    QMenu *editMenu = menuBar()->addMenu(QStringLiteral("&Edit"));
    undoAction = model->history().createUndoAction(this, QStringLiteral("&Undo"));
    undoAction->setObjectName(QStringLiteral("Undo"));
    undoAction->setShortcut(QKeySequence::Undo);
    redoAction = model->history().createRedoAction(this, QStringLiteral("&Redo"));
    redoAction->setObjectName(QStringLiteral("Redo"));
    redoAction->setShortcut(QKeySequence::Redo);
    editMenu->addAction(undoAction);
    editMenu->addAction(redoAction);
    editMenu->addSeparator();
    copyAction = editMenu->addAction(QStringLiteral("&Copy"));
    copyAction->setObjectName(QStringLiteral("Copy"));
    copyAction->setShortcut(QKeySequence::Copy);
    pasteAction = editMenu->addAction(QStringLiteral("&Paste"));
    pasteAction->setObjectName(QStringLiteral("Paste"));
    pasteAction->setShortcut(QKeySequence::Paste);
    editMenu->addSeparator();
    setAction = editMenu->addAction(QStringLiteral("&Set…"));
    setAction->setObjectName(QStringLiteral("Set"));
    adjustAction = editMenu->addAction(QStringLiteral("&Adjust…"));
    adjustAction->setObjectName(QStringLiteral("Adjust"));
    editMenu->addSeparator();
    resetToReferenceAction = editMenu->addAction(QStringLiteral("Reset to &Reference"));
    resetToReferenceAction->setObjectName(QStringLiteral("ResetToReference"));
    resetToFileAction = editMenu->addAction(QStringLiteral("Reset to &File"));
    resetToFileAction->setObjectName(QStringLiteral("ResetToFile"));

    QMenu *viewMenu = menuBar()->addMenu(QStringLiteral("&View"));
    QAction *findAction = viewMenu->addAction(QStringLiteral("&Filter by File Name"));
    findAction->setObjectName(QStringLiteral("FindFile"));
    findAction->setShortcut(QKeySequence::Find);
    changedOnlyAction = viewMenu->addAction(QStringLiteral("C&hanged only"));
    changedOnlyAction->setObjectName(QStringLiteral("ChangedOnly"));
    changedOnlyAction->setCheckable(true);
    differencesOnlyAction = viewMenu->addAction(QStringLiteral("&Differences only"));
    differencesOnlyAction->setObjectName(QStringLiteral("DifferencesOnly"));
    differencesOnlyAction->setCheckable(true);
    differencesOnlyAction->setEnabled(false);
    sortAction = viewMenu->addAction(QStringLiteral("&Sort by This Column"));
    sortAction->setObjectName(QStringLiteral("SortByColumn"));
    viewMenu->addMenu((new ColumnLayout(*table, this))->menu());
    viewMenu->addSeparator();

    historyDock = new QDockWidget(QStringLiteral("History"), this);
    historyDock->setObjectName(QStringLiteral("HistoryDock"));
    auto *historyView = new QUndoView(&model->history(), historyDock);
    historyView->setObjectName(QStringLiteral("History"));
    historyView->setAccessibleName(QStringLiteral("History"));
    historyView->setEmptyLabel(QStringLiteral("As read"));
    historyView->setCleanIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    historyDock->setWidget(historyView);
    addDockWidget(Qt::RightDockWidgetArea, historyDock);
    historyDock->hide();
    historyAction = historyDock->toggleViewAction();
    historyAction->setText(QStringLiteral("His&tory"));
    historyAction->setObjectName(QStringLiteral("ShowHistory"));
    viewMenu->addAction(historyAction);

    connect(openFolderAction, &QAction::triggered, this, [this] {
        const QString folder = prompts.askFolder();
        if (!folder.isEmpty())
            showFolder(folder);
    });
    connect(compareAction, &QAction::triggered, this, [this] {
        const QString folder = prompts.askReferenceFolder();
        if (!folder.isEmpty())
            compareWith(folder);
    });
    connect(writeAction, &QAction::triggered, this, [this] { write(); });
    connect(quit, &QAction::triggered, this, &QWidget::close);
    connect(copyAction, &QAction::triggered, this, &TableWindow::copy);
    connect(pasteAction, &QAction::triggered, this, &TableWindow::paste);
    connect(setAction, &QAction::triggered, this, [this] { editSelected(false); });
    connect(adjustAction, &QAction::triggered, this, [this] { editSelected(true); });
    connect(resetToReferenceAction, &QAction::triggered, this, [this] { resetSelected(true); });
    connect(resetToFileAction, &QAction::triggered, this, [this] { resetSelected(false); });
    connect(findAction, &QAction::triggered, this, [this] {
        nameFilter->setFocus(Qt::ShortcutFocusReason);
        nameFilter->selectAll();
    });
    connect(changedOnlyAction, &QAction::toggled, filter, &UnitFilterModel::setChangedOnly);
    connect(differencesOnlyAction, &QAction::toggled, filter, &UnitFilterModel::setDifferencesOnly);
    connect(sortAction, &QAction::triggered, this, [this] {
        if (table->currentIndex().isValid())
            sortBy(table->currentIndex().column());
    });
}

void TableWindow::createFilterBar()
{
    QToolBar *bar = addToolBar(QStringLiteral("Filter"));
    bar->setObjectName(QStringLiteral("FilterBar"));
    bar->setMovable(false);
    auto *label = new QLabel(QStringLiteral("File &name:"), bar);
    nameFilter = new QLineEdit(bar);
    nameFilter->setObjectName(QStringLiteral("FileFilter"));
    nameFilter->setAccessibleName(QStringLiteral("Filter by file name"));
    nameFilter->setPlaceholderText(QStringLiteral("Filter by file name"));
    nameFilter->setClearButtonEnabled(true);
    nameFilter->setMaximumWidth(260);
    label->setBuddy(nameFilter);
    bar->addWidget(label);
    bar->addWidget(nameFilter);
    bar->addSeparator();
    bar->addAction(changedOnlyAction);
    bar->addAction(differencesOnlyAction);
    connect(nameFilter, &QLineEdit::textChanged, filter, &UnitFilterModel::setNameFilter);
}

TableWindow::~TableWindow()
{
    // The model, a child, clears its history as it goes, after this window is gone.
    disconnect(&model->history(), nullptr, this, nullptr);
}

bool TableWindow::showFolder(const QString &folder)
{
    // A folder that lists nothing is said at the door, before anything shown is given up.
    try {
        RequireListableFolder(folder, QStringLiteral("open"));
    } catch (const RecordError &error) {
        prompts.showFailure(error.message());
        return false;
    }
    if (!maybeWriteChanges())
        return false;
    showUnits(UnitFilesIn(folder), QDir::toNativeSeparators(folder), folder);
    return true;
}

bool TableWindow::showFiles(const QStringList &files)
{
    // A path that names nothing is a mistyped name, not a unit to show as a row; a file that is
    // there but cannot be read is a row that says why.
    QStringList missing;
    for (const QString &path : files) {
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            missing << CannotMessage(
                QStringLiteral("open"), path, QStringLiteral("there is no such file or folder"));
    }
    if (!missing.isEmpty()) {
        prompts.showFailure(missing.join(QLatin1Char('\n')));
        return false;
    }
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
    if (filter->rowCount() > 0)
        table->setCurrentIndex(filter->index(0, UnitTableModel::FileColumn + 1));
    if (const QStringList &once = model->namesShownOnce(); !once.isEmpty()) {
        lastAction->setText(once.size() == 1 ? once.first() + QStringLiteral(" One row shows it.")
                                             : QStringLiteral("%1 files given twice under other "
                                                              "names; one row shows each.")
                                                   .arg(once.size()));
        lastAction->setToolTip(once.join(QLatin1Char('\n')));
    }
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
        const QString refusal
            = model->refusalOf(filter->mapToSource(table->currentIndex()), editor->text());
        if (!refusal.isEmpty()) {
            prompts.showFailure(refusal);
            return false;
        }
        QAbstractItemDelegate *delegate = table->itemDelegateForIndex(table->currentIndex());
        emit delegate->commitData(editor);
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    // Hidden rows are written too, and the line that confirms it says so.
    qsizetype files = 0, hidden = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->rowChanged(row)) {
            ++files;
            hidden += filter->mapFromSource(model->index(row, 0)).isValid() ? 0 : 1;
        }
    }
    // Another program's changes are written over only once the user has said so, each as it
    // was when asked.
    const auto askWriteOver = [this](const QStringList &paths) {
        QStringList names;
        for (const QString &path : paths)
            names << QFileInfo(path).fileName();
        return prompts.askWriteOver(names);
    };
    try {
        if (!model->write(askWriteOver))
            return false;
    } catch (const RecordError &error) {
        showStatus();
        prompts.showFailure(error.message());
        return false;
    }
    writtenAt = ClockTime();
    if (hidden > 0)
        writtenAt += QStringLiteral(": %1, %2 of them hidden by the filter")
                         .arg(Counted(files, "file", "files"))
                         .arg(hidden);
    showStatus();
    return true;
}

bool TableWindow::compareWith(const QString &folder)
{
    try {
        model->compareWith(folder);
    } catch (const RecordError &error) {
        prompts.showFailure(error.message());
        return false;
    }
    return true;
}

void TableWindow::showReferenceStatus()
{
    const bool comparing = !model->referenceFolder().isEmpty();
    differencesOnlyAction->setEnabled(comparing);
    resetToReferenceAction->setEnabled(comparing);
    if (!comparing) {
        differencesOnlyAction->setChecked(false);
        referenceStatus->clear();
        referenceStatus->setToolTip(QString());
        return;
    }
    QString text = QStringLiteral("Compared with %1: %2 of %3 with a reference")
                       .arg(EscapedText(QDir::toNativeSeparators(model->referenceFolder())))
                       .arg(model->unitsWithReference())
                       .arg(Counted(model->rowCount(), "unit", "units"));
    const QStringList &problems = model->referenceProblems();
    if (!problems.isEmpty())
        text += QStringLiteral("; %1 not read")
                    .arg(Counted(problems.size(), "reference file", "reference files"));
    referenceStatus->setText(text);
    referenceStatus->setToolTip(problems.join(QLatin1Char('\n')));
}

int TableWindow::viewRowOf(int modelRow) const
{
    return filter->mapFromSource(model->index(modelRow, 0)).row();
}

QList<QModelIndex> TableWindow::selectedCells() const
{
    QModelIndexList shown = table->selectionModel()->selectedIndexes();
    std::sort(shown.begin(), shown.end(), [](const QModelIndex &a, const QModelIndex &b) {
        return a.row() != b.row() ? a.row() < b.row() : a.column() < b.column();
    });
    QList<QModelIndex> cells;
    cells.reserve(shown.size());
    for (const QModelIndex &index : shown)
        cells << filter->mapToSource(index);
    return cells;
}

QStringList TableWindow::refusalLines(const UnitTableModel::Plan &plan) const
{
    QStringList lines;
    for (const UnitTableModel::Plan::Refusal &refusal : plan.refusals) {
        const QString caption
            = refusal.column == UnitTableModel::FileColumn
                  ? QStringLiteral("File")
                  : model->headerData(refusal.column, Qt::Horizontal, Qt::DisplayRole).toString();
        lines << QStringLiteral("Row %1, %2, %3: %4")
                     .arg(viewRowOf(refusal.row) + 1)
                     .arg(
                         QFileInfo(model->path(refusal.row)).fileName(), caption, refusal.sentence);
    }
    return lines;
}

void TableWindow::copy()
{
    const QModelIndexList shown = table->selectionModel()->selectedIndexes();
    if (shown.isEmpty())
        return;
    QList<int> viewRows, columns;
    for (const QModelIndex &index : shown) {
        if (!viewRows.contains(index.row()))
            viewRows << index.row();
        if (!columns.contains(index.column()))
            columns << index.column();
    }
    std::sort(viewRows.begin(), viewRows.end());
    std::sort(columns.begin(), columns.end());
    // Whole columns carry their captions, as a sheet's first row.
    const bool wholeColumns = std::all_of(columns.begin(), columns.end(), [this](int column) {
        return table->selectionModel()->isColumnSelected(column);
    });
    QList<int> rowList;
    for (const int row : viewRows)
        rowList << filter->mapToSource(filter->index(row, 0)).row();
    const QByteArray text = model->tabText(rowList, columns, wholeColumns);
    QGuiApplication::clipboard()->setText(QString::fromUtf8(text));
    lastAction->setText(QStringLiteral("Copied %1.")
                            .arg(Counted(rowList.size() * columns.size(), "cell", "cells")));
}

void TableWindow::paste()
{
    pasteText(QGuiApplication::clipboard()->text());
}

bool TableWindow::pasteText(const QString &text)
{
    QList<QStringList> block = ReadPastedCells(text);
    if (block.isEmpty())
        return false;
    for (const QStringList &line : block) {
        if (line.size() != block.first().size()) {
            prompts.showFailure(QStringLiteral("Nothing was pasted: the text's rows have %1 and "
                                               "%2 cells, and a block must be even.")
                                    .arg(block.first().size())
                                    .arg(line.size()));
            return false;
        }
    }
    QList<UnitTableModel::CellChange> changes;
    QList<QModelIndex> fileCells; // file names pasted onto file names: checked, never written
    QStringList fileNames;
    const auto change = [&](const QModelIndex &cell, const QString &value) {
        if (cell.column() == UnitTableModel::FileColumn) {
            fileCells << cell;
            fileNames << value;
        } else {
            changes.append({cell.row(), cell.column(), FieldChange::Set, value});
        }
    };
    const QModelIndex current = table->currentIndex();
    if (block.size() == 1 && block.first().size() == 1) {
        for (const QModelIndex &cell : selectedCells())
            change(cell, block.first().first());
    } else {
        if (!current.isValid())
            return false;
        // A copied block's captions are no values.
        QStringList captions;
        for (int c = 0; c < block.first().size(); ++c) {
            const int column = current.column() + c;
            captions
                << (column == UnitTableModel::FileColumn
                        ? QStringLiteral("file")
                        : model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
        }
        if (block.first() == captions)
            block.removeFirst();
        const int rowsLeft = filter->rowCount() - current.row();
        const int columnsLeft = filter->columnCount() - current.column();
        if (block.size() > rowsLeft || block.first().size() > columnsLeft) {
            prompts.showFailure(
                QStringLiteral("Nothing was pasted: the block of %1 and %2 does not fit at row "
                               "%3, where the table has %4 and %5 to the right.")
                    .arg(Counted(block.size(), "row", "rows"),
                         Counted(block.first().size(), "column", "columns"))
                    .arg(current.row() + 1)
                    .arg(Counted(rowsLeft, "row", "rows"),
                         Counted(columnsLeft, "column", "columns")));
            return false;
        }
        for (int r = 0; r < block.size(); ++r) {
            for (int c = 0; c < block[r].size(); ++c)
                change(filter->mapToSource(filter->index(current.row() + r, current.column() + c)),
                       block[r][c]);
        }
    }
    UnitTableModel::Plan plan = model->plan(changes);
    // A file name that is not the row's own says the block is out of place: it would give one
    // unit's values to another.
    for (int i = 0; i < fileCells.size(); ++i) {
        const QString &path = model->path(fileCells[i].row());
        if (fileNames[i] != path && fileNames[i] != QFileInfo(path).fileName())
            plan.refusals.append({fileCells[i].row(),
                                  UnitTableModel::FileColumn,
                                  QStringLiteral("the pasted %1 is not this row's file, %2.")
                                      .arg(QuotedPath(fileNames[i]), QuotedPath(path))});
    }
    if (!plan.refusals.isEmpty()) {
        QStringList lines = refusalLines(plan);
        const qsizetype all = lines.size();
        if (all > 50)
            lines = lines.mid(0, 50) << QStringLiteral("…and %1 more.").arg(all - 50);
        prompts.showFailure(
            QStringLiteral("Nothing was pasted: %1.\n%2")
                .arg(Counted(all, "cell refuses its value", "cells refuse their values"),
                     lines.join(QLatin1Char('\n'))));
        return false;
    }
    model->apply(plan, QStringLiteral("Paste %1").arg(Counted(plan.cells.size(), "cell", "cells")));
    lastAction->setText(
        QStringLiteral("Pasted into %1.").arg(Counted(changes.size(), "cell", "cells")));
    return true;
}

bool TableWindow::setSelected(const QString &value)
{
    QList<UnitTableModel::CellChange> changes;
    for (const QModelIndex &cell : selectedCells())
        changes.append({cell.row(), cell.column(), FieldChange::Set, value});
    const UnitTableModel::Plan plan = model->plan(changes);
    if (!plan.refusals.isEmpty()) {
        prompts.showFailure(QStringLiteral("Nothing was set: %1.\n%2")
                                .arg(Counted(plan.refusals.size(), "cell refuses", "cells refuse"),
                                     refusalLines(plan).join(QLatin1Char('\n'))));
        return false;
    }
    model->apply(
        plan,
        QStringLiteral("Set %1 to %2").arg(Counted(plan.cells.size(), "cell", "cells"), value));
    lastAction->setText(QStringLiteral("Set %1.").arg(Counted(plan.cells.size(), "cell", "cells")));
    return true;
}

void TableWindow::editSelected(bool adjust)
{
    QList<QModelIndex> cells;
    for (const QModelIndex &cell : selectedCells()) {
        if (model->flags(cell) & Qt::ItemIsEditable)
            cells << cell;
    }
    if (cells.isEmpty()) {
        prompts.showFailure(QStringLiteral("No cell that can be changed is selected: select cells "
                                           "of one column, or of columns of one kind."));
        return;
    }
    const UnitColumn &first = UnitTableModel::fieldOf(cells.first().column());
    bool oneColumn = true;
    for (const QModelIndex &cell : cells) {
        const UnitColumn &column = UnitTableModel::fieldOf(cell.column());
        if (column.kind != first.kind) {
            prompts.showFailure(QStringLiteral("The selected cells are of more than one kind "
                                               "(\"%1\" and \"%2\"): select numbers alone, or "
                                               "the cells of one list.")
                                    .arg(first.caption, column.caption));
            return;
        }
        oneColumn = oneColumn && &column == &first;
    }
    QStringList entries;
    if (oneColumn && first.list) {
        for (std::size_t k = 0; k < first.list->count; ++k)
            entries << QLatin1String(first.list->entries[k]);
    }
    // Held as persistent cells: a file new in the folder while the dialog is open moves the rows
    // below it, and each change must still reach its own unit.
    QList<QPersistentModelIndex> held(cells.begin(), cells.end());
    const auto planner = [this, held](FieldChange::How how, const QString &value) {
        QList<UnitTableModel::CellChange> changes;
        for (const QPersistentModelIndex &cell : held) {
            if (cell.isValid())
                changes.append({cell.row(), cell.column(), how, value});
        }
        return model->plan(changes);
    };
    auto *dialog = new BulkEditDialog(
        first.kind,
        entries,
        adjust,
        lastAdjustment,
        cells.size(),
        planner,
        [this](int row) { return QFileInfo(model->path(row)).fileName(); },
        this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog, planner, adjust] {
        const UnitTableModel::Plan plan = planner(dialog->how(), dialog->value());
        if (adjust)
            lastAdjustment = dialog->how();
        const QString step = BulkEditDialog::stepText(dialog->how(), dialog->value(), plan);
        if (model->apply(plan, step))
            lastAction->setText(step + QLatin1Char('.'));
    });
    dialog->open();
}

void TableWindow::resetSelected(bool toReference)
{
    qsizetype unmatched = 0;
    const UnitTableModel::Plan plan = model->planReset(
        selectedCells(),
        toReference ? UnitTableModel::ResetTo::Reference : UnitTableModel::ResetTo::File,
        &unmatched);
    const QString to = QLatin1String(toReference ? "the reference" : "the file");
    model->apply(
        plan,
        QStringLiteral("Reset %1 to %2").arg(Counted(plan.cells.size(), "cell", "cells"), to));
    QString said
        = QStringLiteral("Reset %1 to %2.").arg(Counted(plan.cells.size(), "cell", "cells"), to);
    if (unmatched > 0)
        said += QStringLiteral(" %1 no reference and %2 left alone.")
                    .arg(Counted(unmatched, "unit has", "units have"),
                         QLatin1String(unmatched == 1 ? "was" : "were"));
    lastAction->setText(said);
}

void TableWindow::sayHistoryStep(int index)
{
    // A new step is said by what made it. An undo or a redo, from the menu, the keys or the
    // history, keeps the steps as they were: the same count, and going forward, the same step
    // next (a new step replacing an undone one is made before that one goes).
    const QUndoStack &history = model->history();
    const int steps = std::abs(index - historyIndex);
    const bool back = index < historyIndex;
    const bool same
        = history.count() == historyCount && (back || history.command(historyIndex) == nextRedo);
    if (same && steps > 0) {
        const QString what = history.text(back ? index : index - 1);
        lastAction->setText(
            steps == 1
                ? QStringLiteral("%1: %2.").arg(QLatin1String(back ? "Undone" : "Redone"), what)
                : QStringLiteral("%1 %2, to %3.")
                      .arg(QLatin1String(back ? "Undone" : "Redone"),
                           Counted(steps, "step", "steps"),
                           index == 0 ? QStringLiteral("the files as read")
                                      : QuotedText(history.text(index - 1))));
    }
    historyIndex = index;
    historyCount = history.count();
    nextRedo = index < historyCount ? history.command(index) : nullptr;
}

void TableWindow::sortBy(int column)
{
    QHeaderView *header = table->horizontalHeader();
    if (column != sortColumn) {
        sortColumn = column;
        sortOrder = Qt::AscendingOrder;
    } else if (sortOrder == Qt::AscendingOrder) {
        sortOrder = Qt::DescendingOrder;
    } else {
        sortColumn = -1; // the third click: the folder's order again
    }
    header->setSortIndicatorShown(sortColumn >= 0);
    header->setSortIndicator(sortColumn, sortOrder);
    filter->sort(sortColumn, sortOrder);
    const QString caption
        = column == UnitTableModel::FileColumn
              ? QStringLiteral("File")
              : model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    lastAction->setText(
        sortColumn < 0 ? QStringLiteral("In the folder's order.")
                       : QStringLiteral("Sorted by %1, %2.")
                             .arg(caption,
                                  QLatin1String(sortOrder == Qt::AscendingOrder ? "ascending"
                                                                                : "descending")));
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
    const int hidden = filter->hiddenRows();
    if (model->rowCount() == 0 && !model->folder().isEmpty()) {
        shownStatus->setText(QStringLiteral("No unit files (*.wsa) in %1.")
                                 .arg(QuotedPath(QDir::toNativeSeparators(model->folder()))));
    } else {
        shownStatus->setText(hidden == 0 ? Counted(model->rowCount(), "unit shown", "units shown")
                                         : QStringLiteral("%1 of %2 shown; %3 hidden by the filter")
                                               .arg(filter->rowCount())
                                               .arg(Counted(model->rowCount(), "unit", "units"))
                                               .arg(hidden));
    }
    if (cells > 0) {
        changeStatus->setText(QStringLiteral("%1 in %2")
                                  .arg(Counted(cells, "changed cell", "changed cells"),
                                       Counted(model->changedFiles(), "file", "files")));
    } else {
        changeStatus->setText(writtenAt.isEmpty() ? QString()
                                                  : QStringLiteral("Written at ") + writtenAt);
    }
}
