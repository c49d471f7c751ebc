#pragma once

// Every unit of a folder as a table: one row a unit file, one column a field. The first column
// is the file's name, then the fields under their captions in the editor's window order. Cells
// show what zarn-unit show prints and take what zarn-unit export writes, with the rules of
// batch/UnitColumns; each unit is kept as its bytes and its cells are made when asked for.

#include "batch/FieldChange.h"
#include "batch/ReferenceUnits.h"
#include "batch/Unit.h"
#include "batch/UnitColumns.h"
#include "batch/UnitMerge.h"
#include "batch/WriteSession.h"
#include "record/DiskNote.h"
#include "table/RecordsCommand.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QUndoStack>

#include <memory>
#include <optional>
#include <vector>

class Formula;

class UnitTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The column of the file names; the fields follow it.
    static constexpr int FileColumn = 0;
    // The role that gives the icon cell's picture, 1 to 48, or 0 when its code names none.
    static constexpr int PictureRole = Qt::UserRole + 1;
    // The role a sort compares: a number as a number, a list's value by its place in the list,
    // the icon by its code; nothing for an unreadable row.
    static constexpr int SortRole = Qt::UserRole + 2;
    // The cell's name, as its editor is named for a screen reader: "Cost of trike.wsa".
    static constexpr int CellNameRole = Qt::UserRole + 3;

    // The field a column shows; every column but the file names' and the computed ones.
    static const UnitColumn &fieldOf(int column);
    // The columns of the file names and the fields; the computed columns follow them.
    static int fieldColumns();

    // A column computed from a formula over the number fields: each cell the formula's value for
    // the row's record as edited, made when asked for, so that it follows every change; never
    // edited, and never stored in a unit file.
    struct ComputedColumn
    {
        QString name;
        std::shared_ptr<const Formula> formula;
    };
    const std::vector<ComputedColumn> &computedColumns() const { return computed; }
    bool isComputed(int column) const { return column >= fieldColumns(); }
    // Adds a column after the last; the name must not be a field's caption or another's.
    void addComputedColumn(ComputedColumn column);
    void removeComputedColumn(int column);
    // Whether the column holds numbers: a number field or a computed column.
    bool isNumberColumn(int column) const;
    // A number column's value for the row, from its record as edited or from its reference;
    // none for an unreadable row, a row without reference, or a formula without a value (*why
    // then says why, when asked).
    std::optional<double>
    numberAt(int row, int column, bool fromReference = false, QString *why = nullptr) const;

    explicit UnitTableModel(QObject *parent = nullptr);

    // Shows these files, in this order, in place of what was shown.
    void open(const QStringList &files);
    // Shows the folder's unit files; refresh() then also finds files new in it.
    void openFolder(const QString &folder);
    const QString &folder() const { return shownFolder; }
    // The files given or listed that another row already shows under another name, each as a
    // sentence; they have no row of their own.
    const QStringList &namesShownOnce() const { return shownOnce; }

    // Looks at every file again, after another program may have changed it. A unit without
    // edits whose file changed is read again, and its row says so ("Reloaded: changed on disk
    // at HH:MM:SS"); one with edits keeps them, and its row says "Changed on disk". A removed
    // file's row is greyed, says "Removed on disk" and is not written; a new file in the folder
    // gets a row in its place in the order.
    void refresh();
    // The same for these files alone and, with folderToo, the folder's new and removed files.
    void refresh(const QStringList &paths, bool folderToo);
    // What the row's file name says of the file on disk; empty when nothing.
    QString diskNote(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Stores a cell's text by its column's rule; a text the rule refuses changes nothing and
    // leaves its sentence in lastRefusal().
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Every change of the records, each edit, bulk edit, paste and reset one step. Its clean
    // state is the last Write; showing other files empties it.
    QUndoStack &history() { return undo; }

    // One cell to change, and how, as zarn-unit set changes a field.
    struct CellChange
    {
        int row;
        int column;
        FieldChange::How how;
        QString value;
    };
    // What a set of cell changes would do, worked out before anything changes.
    struct Plan
    {
        struct Cell
        {
            int row;
            int column;
            QString before; // as the cell shows it
            QString after;
        };
        struct Refusal
        {
            int row;
            int column;
            QString sentence;
        };
        QList<Cell> cells;       // every cell whose value changes
        QList<Refusal> refusals; // every cell whose change its field refuses
        qsizetype skipped = 0;   // cells that cannot be changed: file names, unreadable rows
        std::vector<std::pair<int, UnitRecordBytes>> records; // each row's new record
    };
    // The changes, each made on the record as the ones before it in the list left it.
    Plan plan(const QList<CellChange> &changes) const;
    // Makes the plan's changes as one undo step named text. Nothing changes, and false, when
    // the plan has a refusal.
    bool apply(const Plan &plan, const QString &text);

    // Loads a second folder as the reference the cells are compared with, matched by file name
    // as ReferenceUnits matches; it is read once and never written. Throws RecordError when the
    // folder cannot be listed.
    void compareWith(const QString &folder);
    void stopComparing();
    const QString &referenceFolder() const { return reference.folder(); }
    // Units with a reference, and reference files that could not be read.
    qsizetype unitsWithReference() const;
    const QStringList &referenceProblems() const { return reference.problems(); }
    bool hasReference(int row) const;
    // Whether every field of the row is the same as in its reference; false without one.
    bool equalsReference(int row) const;

    enum class ResetTo { Reference, File };
    // Puts the cells back to the reference's values, or to what the file on disk holds,
    // leaving rows without a reference alone and counting them in *unmatched.
    Plan
    planReset(const QList<QModelIndex> &cells, ResetTo to, qsizetype *unmatched = nullptr) const;
    // Reads again the edited units of these cells whose files another program changed, their
    // edits kept: a reset to the file then puts back what the file holds now.
    void rereadChangedOnDisk(const QList<QModelIndex> &cells);

    // Why the last text was refused, as one sentence.
    const QString &lastRefusal() const { return refusal; }
    // Why the cell would refuse text, as one sentence; empty when it would take it.
    QString refusalOf(const QModelIndex &index, const QString &text) const;

    // The path of the row's file, as it was given.
    const QString &path(int row) const;
    // The row's record as edited, or none for a file that could not be read.
    std::optional<UnitRecordBytes> record(int row) const;
    // Whether the row's file could be read; one that could not is shown, greyed, and never
    // written.
    bool readable(int row) const;
    // The row's whole file, record and tail, as read or with the edits not yet written; none for
    // an unreadable row or a file removed on disk.
    std::optional<QByteArray> fileBytes(int row, bool edited) const;

    // Whether the row's unit has changes not written.
    bool rowChanged(int row) const;
    qsizetype changedCells() const;
    qsizetype changedFiles() const;

    // The changed units whose files another program changed since they were read, by file
    // name.
    QStringList changedOnDisk() const;

    // Writes every changed unit, all or none, as zarn-unit import does; throws RecordError with
    // the message when it could not. Rows whose files took their new bytes are unmarked, the
    // rest keep their edits. Files another program changed are written over only as they were
    // when askWriteOver agreed; false, nothing written, when it did not. Without askWriteOver,
    // such a file is refused with the rest.
    bool write(const AskWriteOver &askWriteOver = {});

    // The last merge of mods shown in the table: the base's name, the mods' and every field
    // conflict, each by the base's name of its unit, as a resolution names it, and the name of
    // the row that shows it. Set, and each choice made, as steps of the history; showing other
    // files forgets it.
    struct MergeState
    {
        QString base;
        QStringList mods;
        QList<MergeConflict> conflicts;
        QStringList rows; // the file name of each conflict's row
    };
    const MergeState &mergeState() const { return merged; }
    // Makes the state a step of the history, named text; pushed on its own, or inside a macro
    // with the records' step that goes with it.
    void pushMergeState(const QString &text, MergeState state);
    // The field conflict the cell shows, or nullptr.
    const MergeConflict *conflictAt(int row, int column) const;
    // Whether the cell's conflict is open: not settled by a choice, and still holding the base's
    // value, which a Write keeps. A value typed into it settles it.
    bool conflictOpen(int row, int column) const;
    bool rowHasOpenConflict(int row) const;
    qsizetype openConflicts() const;

signals:
    // A reference was loaded or put away.
    void referenceChanged();

private:
    struct Row
    {
        QString path;
        QString name;             // the file's name, as the first column shows it
        std::optional<Unit> unit; // none: the file could not be read
        QString problem;          // why not
        DiskNote diskNote;        // what was seen on disk since it was read
        bool removed = false;     // the file is gone: the row is greyed and never written
    };

    static Row loaded(const QString &path);
    // Whether the row holds changes to write: a unit still on disk whose values were changed.
    static bool isChanged(const Row &row)
    {
        return row.unit && !row.removed && row.unit->changed();
    }
    void openRows(const QStringList &files, const QString &folder);
    void refreshRow(std::size_t at, const QString &now);
    void refreshFolder(const QHash<QString, std::size_t> &rowOf, const QString &now);
    void insertNewFile(const QString &path, const QString &now);

    // The one test of a change, a field's value against the file's, and what comes of it.
    bool changed(const Row &row, int column) const;
    qsizetype changedCellsOf(const Row &row) const;

    // The roles, one function each.
    QString captionOf(int column) const;
    QString shownText(const Row &row, int column) const;
    QString spokenText(const Row &row, int column) const;
    QString fileNote(const Row &row) const;
    QString cellNote(const Row &row, int column, int role) const;
    QVariant sortValue(const Row &row, int column) const;
    static QVariant boldFont();
    QVariant tint(const Row &row, int column) const;
    QVariant picture(const Row &row, int column) const;
    QVariant computedData(const Row &row, int column, int role) const;
    QString computedNote(const Row &row, int column) const;
    const UnitRecordBytes *referenceOf(const Row &row) const;
    bool differs(const Row &row, int column) const;
    int rowOf(const QString &path) const;
    // Makes the steps (forward) or takes them back: the fields each step changed, on the record
    // as it is now, so that what a write or another program changed since stays.
    void putRecords(const std::vector<RecordStep> &steps, bool forward);
    // Pushes one step of the history, named text.
    void pushStep(const QString &text, std::vector<RecordStep> steps);
    void reread(int row);

    void putMergeState(const MergeState &state);
    const MergeConflict *conflictFor(const Row &row, int column) const;
    bool conflictOpen(const Row &row, int column) const;

    std::vector<Row> rows;
    std::vector<ComputedColumn> computed;
    MergeState merged;
    QHash<QString, QHash<int, qsizetype>> conflictIndex; // by row name, then column: in merged
    mutable QHash<QString, int> rowIndex; // by path; empty when it must be made again
    ReferenceUnits reference;
    QUndoStack undo;
    QString shownFolder;
    QStringList shownOnce;
    QString refusal;
};
