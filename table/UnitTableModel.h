#pragma once

// Every unit of a folder as a table: one row a unit file, one column a field. The first column
// is the file's name, then the fields under their captions in the editor's window order. Cells
// show what zarn-unit show prints and take what zarn-unit export writes, with the rules of
// batch/UnitColumns; each unit is kept as its bytes and its cells are made when asked for.

#include "batch/Unit.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class UnitTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The column of the file names; the fields follow it.
    static constexpr int FileColumn = 0;
    // The role that gives the icon cell's picture, 1 to 48, or 0 when its code names none.
    static constexpr int PictureRole = Qt::UserRole + 1;

    explicit UnitTableModel(QObject *parent = nullptr);

    // Shows these files, in this order, in place of what was shown.
    void open(const QStringList &files);
    // Shows the folder's unit files; refresh() then also finds files new in it.
    void openFolder(const QString &folder);
    const QString &folder() const { return shownFolder; }

    // Looks at every file again, after another program may have changed it. A unit without
    // edits whose file changed is read again, and its row says so ("Reloaded: changed on disk
    // at HH:MM:SS"); one with edits keeps them, and its row says "Changed on disk". A removed
    // file's row is greyed, says "Removed on disk" and is not written; a new file in the folder
    // gets a row in its place in the order.
    void refresh();
    // The same for these files alone and, with folderToo, the folder's new and removed files.
    void refresh(const QStringList &paths, bool folderToo);
    // What the row's file name says of the file on disk; empty when nothing.
    const QString &diskNote(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Stores a cell's text by its column's rule; a text the rule refuses changes nothing and
    // leaves its sentence in lastRefusal().
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Why the last text was refused, as one sentence.
    const QString &lastRefusal() const { return refusal; }
    // Why the cell would refuse text, as one sentence; empty when it would take it.
    QString refusalOf(const QModelIndex &index, const QString &text) const;

    // The path of the row's file, as it was given.
    const QString &path(int row) const;
    // Whether the row's file could be read; one that could not is shown, greyed, and never
    // written.
    bool readable(int row) const;

    qsizetype changedCells() const;
    qsizetype changedFiles() const;

    // The changed units whose files another program changed since they were read, by file
    // name.
    QStringList changedOnDisk() const;

    // Writes every changed unit, all or none, as zarn-unit import does; throws RecordError with
    // the message when it could not. Rows whose files took their new bytes are unmarked, the
    // rest keep their edits. A file changed on disk is refused, unless onChange says to write
    // over it.
    void write(DiskChange onChange = DiskChange::Refuse);

private:
    struct Row
    {
        QString path;
        QString name;             // the file's name, as the first column shows it
        std::optional<Unit> unit; // none: the file could not be read
        QString problem;          // why not
        QString diskNote;         // what was seen on disk since it was read
        bool removed = false;     // the file is gone: the row is greyed and never written
    };

    static Row loaded(const QString &path);
    void refreshRow(std::size_t at, const QString &now);

    bool changed(const Row &row, int column) const;

    std::vector<Row> rows;
    QString shownFolder;
    QString refusal;
};
