#include "table/TableWindow.h"

#include "batch/UnitColumns.h"
#include "record/FileWatch.h"
#include "record/QuotedText.h"
#include "record/RecordError.h"
#include "record/StagedCopy.h"
#include "table/ChartDock.h"
#include "table/ComputedColumns.h"
#include "table/FilterBar.h"
#include "table/FrozenTableView.h"
#include "table/IconCellDelegate.h"
#include "table/ListCellDelegate.h"
#include "table/NumberCellDelegate.h"
#include "table/PrerequisitesCellDelegate.h"
#include "table/StatusLine.h"
#include "table/UnitFilterModel.h"
#include "table/UnitTableModel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QUndoStack>

#include <algorithm>

// The number of names picks the verb and both pronouns, so that one file reads: 1 file has changed
// on disk since it was read: "a.wsa". Write over it?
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
    installCellDelegates();

    createActions(*this, model->history(), *table);
    filterBar = new FilterBar(
        *filter, changedOnlyAction, differencesOnlyAction, conflictsOnlyAction, this);
    addToolBar(filterBar);
    status = new StatusLine(*statusBar(), *model, *filter);
    prompts = ownDialogs();
    ownBalanceDialogs();

    const TableSelection selection{*model,
                                   *filter,
                                   *table,
                                   [this](const QString &message) { prompts.showFailure(message); },
                                   [this](const QString &text) {
                                       status->say(text);
                                   }};
    clipboard = std::make_unique<TableClipboard>(selection);
    bulk = std::make_unique<BulkCommands>(selection);
    patches = std::make_unique<TablePatchCommands>(selection);
    merges = std::make_unique<TableMergeCommands>(selection);
    showBalanceViews();
    connectActions();
    showReferenceState();
    showMergeState();
}

TableWindow::~TableWindow()
{
    // The status line, a child, goes before the model it follows; and the model's history,
    // cleared as it goes, tells this window no more.
    disconnect(&model->history(), nullptr, this, nullptr);
    // The chart's dock, hidden as it goes, unticks the menu's entry, which must not reach back.
    disconnect(chartAction, nullptr, this, nullptr);
    delete status;
}

TableWindow::Prompts TableWindow::ownDialogs()
{
    Prompts own;
    own.askFolder = [this] {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Open Folder of Units"));
    };
    own.askReferenceFolder = [this] {
        return QFileDialog::getExistingDirectory(this,
                                                 QStringLiteral("Compare With Folder of Units"));
    };
    // A patch is text, and its name ends in .zup by custom; any file may be chosen.
    const QString patchFilter = QStringLiteral("Zarn unit patches (*.zup);;All files (*)");
    own.askPatchToSave = [this, patchFilter] {
        return QFileDialog::getSaveFileName(
            this, QStringLiteral("Save Changes as Patch"), QString(), patchFilter);
    };
    own.askPatchToApply = [this, patchFilter] {
        return QFileDialog::getOpenFileName(
            this, QStringLiteral("Apply Patch"), QString(), patchFilter);
    };
    own.askMods = [this] {
        MergeModsDialog dialog(
            model->referenceFolder().isEmpty() ? model->folder() : model->referenceFolder(), this);
        return dialog.exec() == QDialog::Accepted ? dialog.chosen() : ModsToMerge();
    };
    own.askResolutionToSave = [this] {
        return QFileDialog::getSaveFileName(this,
                                            QStringLiteral("Save Resolution"),
                                            QString(),
                                            QStringLiteral("Zarn merge resolutions (*.zur);;All "
                                                           "files (*)"));
    };
    own.askWriteWithConflicts = [this](qsizetype conflicts) {
        return AskWriteOverOrCancel(
            this,
            QStringLiteral("%1 of the merge %2 not settled: %3 the base's value. Write keeping "
                           "the base's value for %4?")
                .arg(Counted(conflicts, "conflict", "conflicts"),
                     QLatin1String(conflicts == 1 ? "is" : "are"),
                     QLatin1String(conflicts == 1 ? "its cell holds" : "their cells hold"),
                     QLatin1String(conflicts == 1 ? "it" : "them")));
    };
    own.showFailure = [this](const QString &message) {
        ShowFailureBox(this, message);
    };
    own.showNotice = [this](const QString &message) {
        ShowNoticeBox(this, message);
    };
    own.askAboutChanges = [this] {
        const qsizetype changes = model->changedCells();
        return AskWriteDiscardCancel(this,
                                     QStringLiteral("%1 not written yet.\nWrite %2?")
                                         .arg(Counted(changes, "change is", "changes are"),
                                              QLatin1String(changes == 1 ? "it" : "them")));
    };
    own.askWriteOver = [this](const QStringList &names) {
        QStringList quoted;
        for (const QString &name : names)
            quoted << QuotedPath(name);
        return AskWriteOverOrCancel(this, DiskChangeQuestion(quoted));
    };
    return own;
}

void TableWindow::showBalanceViews()
{
    // The columns kept from the last run, after the column layout that leaves them be.
    computedColumns = new ComputedColumns(*model, *table, *removeColumnMenu, this);
    // The chart is made when first shown: a table opened without it pays nothing for it.
    chartAction = new QAction(QStringLiteral("Ch&art"), this);
    chartAction->setObjectName(QStringLiteral("ShowChart"));
    chartAction->setCheckable(true);
    viewMenu->insertAction(historyAction, chartAction);
    connect(chartAction, &QAction::toggled, this, [this](bool on) {
        if (on || chartDock)
            chart().setVisible(on);
    });
    connect(addColumnAction, &QAction::triggered, this, [this] {
        runCommand([this] {
            if (const auto [name, formula] = prompts.askComputedColumn(); !name.isEmpty())
                addComputedColumn(name, formula);
        });
    });
}

ChartDock &TableWindow::chart()
{
    if (chartDock)
        return *chartDock;
    chartDock = new ChartDock(*model, *filter, *table, this);
    chartDock->hide();
    addDockWidget(Qt::BottomDockWidgetArea, chartDock);
    // The dock's own close button unticks the menu's entry.
    connect(chartDock->toggleViewAction(), &QAction::toggled, chartAction, &QAction::setChecked);
    connect(chartDock, &ChartDock::saveRequested, this, [this] {
        runCommand([this] {
            if (const QString path = prompts.askChartToSave(); !path.isEmpty())
                saveChart(path);
        });
    });
    return *chartDock;
}

void TableWindow::ownBalanceDialogs()
{
    prompts.askComputedColumn = [this]() -> std::pair<QString, QString> {
        AddColumnDialog dialog(
            [this](const QString &name, const QString &formula) {
                return ComputedColumnRefusal(*model, name, formula);
            },
            this);
        if (dialog.exec() != QDialog::Accepted)
            return {};
        return {dialog.name(), dialog.formula()};
    };
    prompts.askChartToSave = [this] {
        return QFileDialog::getSaveFileName(this,
                                            QStringLiteral("Save Chart As"),
                                            QString(),
                                            QStringLiteral("PNG images (*.png);;SVG images "
                                                           "(*.svg)"));
    };
}

void TableWindow::installCellDelegates()
{
    // One editor a kind of cell; the file names take none.
    CellDelegate *const delegates[] = {new NumberCellDelegate(*model, table),
                                       new ListCellDelegate(table),
                                       new PrerequisitesCellDelegate(table),
                                       new IconCellDelegate(table)};
    for (int column = UnitTableModel::FileColumn + 1; column < UnitTableModel::fieldColumns();
         ++column) {
        switch (UnitTableModel::fieldOf(column).kind) {
        case ColumnKind::Number:
            table->setItemDelegateForColumn(column, delegates[0]);
            break;
        case ColumnKind::List:
        case ColumnKind::Movement:
            table->setItemDelegateForColumn(column, delegates[1]);
            break;
        case ColumnKind::Prerequisites:
            table->setItemDelegateForColumn(column, delegates[2]);
            break;
        case ColumnKind::Icon:
            table->setItemDelegateForColumn(column, delegates[3]);
            break;
        }
    }
    for (CellDelegate *delegate : delegates) {
        connect(delegate,
                &CellDelegate::valueForSelection,
                this,
                [this, delegate](QWidget *editor, const QString &value) {
                    if (setSelected(value))
                        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
                });
    }
}

void TableWindow::connectActions()
{
    // Every command through the one boundary.
    const auto command = [this](QAction *action, std::function<void()> run) {
        connect(
            action, &QAction::triggered, this, [this, run = std::move(run)] { runCommand(run); });
    };
    command(openFolderAction, [this] {
        if (const QString folder = prompts.askFolder(); !folder.isEmpty())
            showFolder(folder);
    });
    command(compareAction, [this] {
        if (const QString folder = prompts.askReferenceFolder(); !folder.isEmpty())
            compareWith(folder);
    });
    command(writeAction, [this] { write(); });
    command(savePatchAction, [this] {
        if (const QString path = prompts.askPatchToSave(); !path.isEmpty())
            savePatch(path);
    });
    command(applyPatchAction, [this] {
        if (const QString path = prompts.askPatchToApply(); !path.isEmpty())
            applyPatch(path);
    });
    command(mergeAction, [this] {
        if (const ModsToMerge chosen = prompts.askMods(); !chosen.mods.isEmpty())
            mergeMods(chosen.base, chosen.mods);
    });
    command(saveResolutionAction, [this] {
        if (const QString path = prompts.askResolutionToSave(); !path.isEmpty())
            saveResolution(path);
    });
    connect(quitAction, &QAction::triggered, this, &QWidget::close);
    command(copyAction, [this] { clipboard->copy(); });
    command(pasteAction, [this] { pasteText(QGuiApplication::clipboard()->text()); });
    command(setAction, [this] { bulk->editSelected(this, false); });
    command(adjustAction, [this] { bulk->editSelected(this, true); });
    command(resetToReferenceAction, [this] { bulk->resetSelected(true); });
    command(resetToFileAction, [this] { bulk->resetSelected(false); });
    command(findAction, [this] { filterBar->focusNameFilter(); });
    command(formulaFilterAction, [this] { filterBar->focusConditionFilter(); });
    command(sortAction, [this] {
        if (table->currentIndex().isValid())
            sortBy(table->currentIndex().column());
    });
    connect(table->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        runCommand([this, column] { sortBy(column); });
    });
    connect(model, &UnitTableModel::referenceChanged, this, &TableWindow::showReferenceState);
    connect(model, &QAbstractItemModel::modelReset, this, &TableWindow::showMergeState);
    connect(&model->history(), &QUndoStack::indexChanged, this, &TableWindow::showMergeState);
    connect(model, &QAbstractItemModel::dataChanged, this, [this] {
        setWindowModified(model->changedCells() > 0);
    });
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        setWindowModified(model->changedCells() > 0);
    });
}

// True means only that nothing was thrown. A command that refuses without throwing still gives
// true, so callers that need its outcome carry it out in a variable of their own, as write and
// savePatch do. RecordError is caught first for its own message; the text of other exceptions is
// read as UTF-8.
bool TableWindow::runCommand(const std::function<void()> &command)
{
    try {
        command();
        return true;
    } catch (const RecordError &error) {
        prompts.showFailure(error.message());
    } catch (const std::exception &error) {
        prompts.showFailure(QString::fromUtf8(error.what()));
    }
    return false;
}

// Each step runs only when the one before it gave true: a folder that cannot be listed is said
// without asking about changes, and a question answered with Cancel leaves the shown rows as they
// are.
bool TableWindow::showFolder(const QString &folder)
{
    // A folder that lists nothing is said at the door, before anything shown is given up.
    return runCommand([&] { RequireListableFolder(folder, QStringLiteral("open")); })
           && maybeWriteChanges() && runCommand([&] {
                  showUnits(UnitFilesIn(folder), QDir::toNativeSeparators(folder), folder);
              });
}

bool TableWindow::showFiles(const QStringList &files)
{
    // A path that names nothing is a mistyped name, not a unit to show as a row; a file that is
    // there but cannot be read is a row that says why.
    QStringList missing;
    for (const QString &path : files) {
        // exists() follows links, so it is false for a link whose target is gone. isSymLink()
        // keeps such a link out of the missing names, and it becomes a row with its reason.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            missing << CannotMessage(
                QStringLiteral("open"), path, QStringLiteral("there is no such file or folder"));
    }
    // One missing name stops the whole open. All of them are said in one message, and the rows
    // shown before stay.
    if (!missing.isEmpty()) {
        prompts.showFailure(missing.join(QLatin1Char('\n')));
        return false;
    }
    return maybeWriteChanges() && runCommand([&] { showUnits(files, QString(), QString()); });
}

void TableWindow::showUnits(const QStringList &files, const QString &title, const QString &folder)
{
    status->forgetWrite();
    // A folder goes to openFolder, so that the model remembers it and watchShown can watch it for
    // files that come and go. Files given singly leave the model's folder empty.
    if (folder.isEmpty())
        model->open(files);
    else
        model->openFolder(folder);
    // After the open, since the folder and the paths to watch are read from the model.
    watchShown();
    setWindowTitle(title.isEmpty() ? QStringLiteral("Zarn Unit Table[*]")
                                   : EscapedText(title) + QStringLiteral("[*] — Zarn Unit Table"));
    // Fitted to what the cells hold, with room for a bold changed value and a digit more, but
    // never wider than some twenty digits: the reason an unreadable file gives is long, and
    // shows whole in its tooltip and to a screen reader.
    table->resizeColumnsToContents();
    const int digit = table->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // With a digit 8 pixels wide, a column fitted to 40 becomes 40 + 24 = 64, and one fitted to
    // 300 would be 324 but is held at 24 * 8 = 192.
    for (int c = 0; c < model->columnCount(); ++c)
        table->setColumnWidth(c, std::min(table->columnWidth(c) + 3 * digit, 24 * digit));
    // The current cell starts at the first field of the top row as shown, so the index is the
    // filter's. When the filters hide every row there is no cell to make current.
    if (filter->rowCount() > 0)
        table->setCurrentIndex(filter->index(0, UnitTableModel::FileColumn + 1));
    if (const QStringList &once = model->namesShownOnce(); !once.isEmpty()) {
        status->say(once.size() == 1 ? once.first() + QStringLiteral(" One row shows it.")
                                     : QStringLiteral("%1 files given twice under other names; "
                                                      "one row shows each.")
                                           .arg(once.size()),
                    once.join(QLatin1Char('\n')));
    }
    // What saves cut off left beside the units: the unfinished copies go without a word, the
    // complete ones, which may hold newer bytes of a unit, are named in one box.
    if (const QString copies = LeftoverCopiesNotice(shownPaths()); !copies.isEmpty())
        prompts.showNotice(copies);
}

void TableWindow::watchShown()
{
    // The watcher is made and connected once. Later calls only hand it the folder and paths shown
    // now, so it must be called again whenever the rows change.
    if (!watcher) {
        watcher = new FileWatch(this);
        connect(watcher, &FileWatch::changed, this, [this](const QStringList &files, bool folder) {
            // A refresh that fails is shown and does not stop the next line, so the files stay
            // watched.
            runCommand([&] { model->refresh(files, folder); });
            watchShown(); // a file replaced by a rename is watched no more
        });
    }
    watcher->watch(model->folder(), shownPaths());
}

// Taken from the model, not the filter, so files of hidden rows are watched and looked at for
// leftover copies too.
QStringList TableWindow::shownPaths() const
{
    QStringList paths;
    paths.reserve(model->rowCount());
    for (int row = 0; row < model->rowCount(); ++row)
        paths << model->path(row);
    return paths;
}

// Finds an open editor by the focus: a line edit that is a direct child of the view's viewport.
// Another one, such as a text field in a tool bar, has a different parent and is left alone. With
// no cell being edited there is nothing to take, and the answer is true.
bool TableWindow::takeCellBeingEdited()
{
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (!editor || editor->parentWidget() != table->viewport())
        return true;
    const QModelIndex current = table->currentIndex();
    // The text is checked before it is committed because commitData, a signal, returns nothing
    // that would tell of a refusal. On a refusal the editor stays open with its text.
    const QString refusal = model->refusalOf(filter->mapToSource(current), editor->text());
    if (!refusal.isEmpty()) {
        prompts.showFailure(refusal);
        return false;
    }
    QAbstractItemDelegate *delegate = table->itemDelegateForIndex(current);
    // The signals are emitted in the delegate's place, and the view answers them by storing the
    // text in the model and then removing the editor. The commit must come first, or the text
    // would be lost with the editor.
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

bool TableWindow::write()
{
    // A text the cell being edited refuses stops the write with its sentence.
    if (!takeCellBeingEdited())
        return false;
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
    // Conflicts left hold the base's value, which the Write keeps once the user agrees.
    if (const qsizetype conflicts = model->openConflicts();
        conflicts > 0 && !prompts.askWriteWithConflicts(conflicts))
        return false;
    bool written = false;
    const bool ran = runCommand([&] { written = model->write(askWriteOver); });
    status->showCounts();
    if (!ran || !written)
        return false;
    status->written(files, hidden);
    return true;
}

bool TableWindow::compareWith(const QString &folder)
{
    return runCommand([&] { model->compareWith(folder); });
}

bool TableWindow::savePatch(const QString &path)
{
    // The text of an open cell is taken first, so that the patch holds it. If the cell refuses, &&
    // skips the patch and no file is written. The result needs both halves: nothing thrown, and
    // the patch saved.
    bool saved = false;
    return runCommand([&] { saved = takeCellBeingEdited() && patches->savePatch(path); }) && saved;
}

bool TableWindow::applyPatch(const QString &path)
{
    bool shown = false;
    // The open cell is taken before the patch is read, so that the patch is laid on what the cell
    // shows.
    return runCommand([&] { shown = takeCellBeingEdited() && patches->applyPatch(path, this); })
           && shown;
}

bool TableWindow::mergeMods(const QString &base, const QStringList &mods)
{
    bool merged = false;
    return runCommand([&] { merged = takeCellBeingEdited() && merges->merge(base, mods); })
           && merged;
}

bool TableWindow::takeFrom(int side)
{
    bool taken = false;
    return runCommand([&] { taken = takeCellBeingEdited() && merges->takeFrom(side); }) && taken;
}

bool TableWindow::saveResolution(const QString &path)
{
    bool saved = false;
    return runCommand([&] { saved = takeCellBeingEdited() && merges->saveResolution(path); })
           && saved;
}

void TableWindow::showMergeState()
{
    const UnitTableModel::MergeState &state = model->mergeState();
    const bool merging = !state.mods.isEmpty();
    saveResolutionAction->setEnabled(merging);
    conflictsOnlyAction->setEnabled(merging);
    if (!merging)
        conflictsOnlyAction->setChecked(false);
    // The menu's entries follow the mods of the merge shown: the base first, then each mod.
    QStringList sides{state.base};
    sides << state.mods;
    const QList<QAction *> shown = takeFromMenu->actions();
    QStringList shownTexts;
    for (const QAction *action : shown)
        shownTexts << action->data().toString();
    takeFromMenu->setEnabled(merging);
    if (!merging) {
        takeFromMenu->clear();
        return;
    }
    if (shownTexts == sides)
        return;
    takeFromMenu->clear();
    for (qsizetype side = 0; side < sides.size(); ++side) {
        const QString text = side == 0 ? QStringLiteral("The Base, %1").arg(EscapedText(sides[0]))
                                       : EscapedText(sides[side]);
        // An "&" in a name is shown as it is, not taken for a key.
        QAction *action
            = takeFromMenu->addAction(QString(text).replace(QLatin1Char('&'), QLatin1String("&&")));
        action->setData(sides[side]);
        action->setObjectName(side == 0 ? QStringLiteral("TakeFromBase")
                                        : QStringLiteral("TakeFromMod%1").arg(side));
        connect(action, &QAction::triggered, this, [this, side] { takeFrom(int(side)); });
    }
}

bool TableWindow::addComputedColumn(const QString &name, const QString &formula)
{
    if (const QString refusal = computedColumns->add(name, formula); !refusal.isEmpty()) {
        prompts.showFailure(refusal);
        return false;
    }
    return true;
}

bool TableWindow::saveChart(const QString &path)
{
    return runCommand([&] { chart().saveChart(path); });
}

bool TableWindow::pasteText(const QString &text)
{
    // The result of runCommand can be dropped: when the command throws, pasted is still false.
    // setSelected below works the same way.
    bool pasted = false;
    runCommand([&] { pasted = clipboard->pasteText(text); });
    return pasted;
}

bool TableWindow::setSelected(const QString &value)
{
    bool set = false;
    runCommand([&] { set = bulk->setSelected(value); });
    return set;
}

void TableWindow::showReferenceState()
{
    const bool comparing = !model->referenceFolder().isEmpty();
    differencesOnlyAction->setEnabled(comparing);
    resetToReferenceAction->setEnabled(comparing);
    // Unchecked as well as disabled, since the user could not uncheck a disabled action.
    if (!comparing)
        differencesOnlyAction->setChecked(false);
}

// Three clicks on column 4 give 4 ascending, 4 descending, then -1. A fourth finds 4 != -1 and
// starts again with ascending. A click on another column at any point starts that one ascending.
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
    // QSortFilterProxyModel takes column -1 as the order of the source model, which here is the
    // folder's.
    filter->sort(sortColumn, sortOrder);
    // The caption is asked by column, as sortColumn may be -1 by now, and from the model, because
    // the filter may break a long caption over two lines.
    const QString caption = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    status->say(sortColumn < 0
                    ? QStringLiteral("In the folder's order.")
                    : QStringLiteral("Sorted by %1, %2.")
                          .arg(caption,
                               QLatin1String(sortOrder == Qt::AscendingOrder ? "ascending"
                                                                             : "descending")));
}

bool TableWindow::maybeWriteChanges()
{
    // The write handed over is the window's own, so a cell that refuses its text counts as a write
    // that failed. On false, showFolder, showFiles and closeEvent change nothing.
    return MaybeWriteChanges(
        model->changedCells() > 0, prompts.askAboutChanges, [this] { return write(); });
}

void TableWindow::closeEvent(QCloseEvent *event)
{
    if (maybeWriteChanges())
        event->accept();
    else
        event->ignore();
}
