#pragma once

// A mod as a text patch: for each unit file it changes, the fields with their old and new values
// as export writes them, the prerequisites bit by bit, every other byte by its offset, the size
// of the file, and the SHA-256 of the whole file before and after; for a unit it adds or
// removes, the file's whole bytes. Made for people and for version control, read back with
// every line checked, and reversible, since every change keeps both of its sides.
//
// The text, in UTF-8, one item a line, no line over MaxPatchLineLength characters:
//   zarn-unit patch 1                         the first line
//   # ...                                     a comment; blank lines are allowed
//   unit NAME                                 a unit file that both sides have
//   sha256 BEFORE AFTER                       the whole file's hash before and after
//   CAPTION: OLD -> NEW                       a field, as export writes it
//   Prerequisites: +NAME | -NAME | +bit N | -bit N
//   size: OLD -> NEW                          the file's length in bytes
//   byte N: HH -> HH | bytes N-M: HEX -> HEX  other bytes (none for a side the file lacks)
//   new unit NAME / removed unit NAME         a unit only the newer / older side has,
//   sha256 none AFTER / sha256 BEFORE none    then its whole file,
//   data HEX                                  at most 64 bytes a line
//   end                                       the last line, so that a cut-off patch shows

#include "batch/UnitColumns.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class Problems;

// The words of the format, which the writer writes and the reader reads.
namespace PatchWords {
inline const QLatin1String FirstLine("zarn-unit patch 1");
inline const QLatin1String LastLine("end");
inline const QLatin1String Arrow(" -> ");
inline const QLatin1String NoBytes("none"); // the side of bytes a file does not have
} // namespace PatchWords

inline constexpr qsizetype MaxPatchLineLength = 4096;
// The bytes a byte line or a data line holds at most.
inline constexpr qsizetype PatchBytesPerLine = 64;
// The prerequisites' bits by number: 0 to 18 hold the named flags, 19 to 23 the five bits of
// byte 29 that no name covers.
inline constexpr unsigned PrerequisiteBitCount = 24;

struct PatchFieldEdit
{
    const UnitColumn *column = nullptr;
    QString from, to; // as export writes them
    int line = 0;
    QString note; // a comment written before its line
};

struct PatchBitEdit
{
    unsigned bit = 0;
    bool set = false; // the new value; the old one is the other
    int line = 0;
    QString note; // a comment written before its line
};

struct PatchSizeEdit
{
    qsizetype from = 0, to = 0;
    int line = 0;
    QString note; // a comment written before its line
};

// Bytes at an offset in the file: the record's opaque bytes or the tail. A side is empty where
// the file on that side has no such bytes (it is shorter).
struct PatchByteEdit
{
    qsizetype offset = 0;
    QByteArray from, to;
    int line = 0;
    QString note; // a comment written before its line
};

struct PatchUnit
{
    enum Kind { Changed, Added, Removed };
    Kind kind = Changed;
    QString name;
    int line = 0;      // of its first line
    QByteArray before; // SHA-256 of the whole file; empty for an added unit
    QByteArray after;  // empty for a removed unit
    QByteArray data;   // an added unit's new bytes, a removed unit's old bytes
    QList<PatchFieldEdit> fields;
    QList<PatchBitEdit> bits;
    std::optional<PatchSizeEdit> size;
    QList<PatchByteEdit> bytes;
    QString note; // for a unit added or removed, a comment written before it

    // The number of changes its lines make: one a line, one for a unit added or removed.
    qsizetype changeCount() const;
};

struct UnitPatch
{
    QList<PatchUnit> units;
};

QByteArray Sha256(const QByteArray &bytes);

// The changes that turn one file's bytes into the other's, both at least a record long.
PatchUnit PatchBetween(const QString &name, const QByteArray &from, const QByteArray &to);
PatchUnit PatchAdding(const QString &name, const QByteArray &bytes);
PatchUnit PatchRemoving(const QString &name, const QByteArray &bytes);

// One side of a patch: a unit file's name and its whole bytes.
struct NamedUnit
{
    QString name;
    QByteArray bytes;
};

// A unit file whole, record and tail; one that cannot be read is a problem, and none.
std::optional<QByteArray> WholeUnitFile(const QString &path, Problems &problems);
// Every unit file of the folder, whole; each that cannot be read is a problem. verb says what
// the folder is for in the message when it cannot be listed ("merge").
QList<NamedUnit> UnitsInFolder(const QString &folder, const QString &verb, Problems &problems);

// The patch from one side to the other: the units matched by file name as zarn-unit diff
// matches two folders (the same name, else the one alike but for case), in the order a file
// manager sorts names; a unit one side alone has is added or removed whole.
UnitPatch PatchFromTo(const QList<NamedUnit> &from, const QList<NamedUnit> &to);

// The texts of a line's parts, as the patch writes them and apply says them: bytes as hex pairs,
// or "none" for no bytes; "byte 28" or "bytes 92-95"; a prerequisite's name, or "bit 19" for one
// that no name covers.
QString PatchBytesText(const QByteArray &bytes);
QString PatchBytesWhere(const PatchByteEdit &edit);
QString PatchBitName(unsigned bit);

// The patch as text; each comment line is written after "# ".
QByteArray PatchText(const UnitPatch &patch, const QStringList &comments = {});

// The lines of a text file a command reads: UTF-8, its last line break optional, "\r" before
// each break dropped. Throws RecordError, "PATH cannot be read: it is a binary file, not WHAT.",
// or "... it is not UTF-8 text.".
QStringList TextFileLines(const QByteArray &text, const QString &shownPath, const QString &what);

// Reads a patch. Every line that is not one of the grammar's is a problem, and every problem is
// reported at once, with the line number, as CollectedErrors; shownPath names the patch in each.
UnitPatch ReadPatch(const QByteArray &text, const QString &shownPath);

// The same patch backwards: each change's sides swapped, an added unit removed and the other way.
UnitPatch Reversed(UnitPatch patch);

// Why a unit file's name from a patch may not be used, as the end of a sentence ("it names a
// folder"); empty when it may. Only a plain name of a file in the folder, that the table would
// list, passes.
QString UnitNameProblem(const QString &name);
