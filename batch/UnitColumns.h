#pragma once

#include "record/UnitFields.h"
#include "record/UnitRecord.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

// The record's fields as columns of text, under their captions, in the order of the editor's
// window: the eleven numbers, the two lists, the movement type, the prerequisites and the icon.
// Every function reads or writes the record it is given and follows the window's rules.

enum class ColumnKind { Number, List, Movement, Prerequisites, Icon };

struct UnitColumn
{
    QString caption;
    ColumnKind kind;
    std::size_t box = 0;             // for a number: its index in NumberBoxes
    const ListField *list = nullptr; // for a list or the movement type: its descriptor
};

const QList<UnitColumn> &UnitColumns();

// The column with exactly that caption, or nullptr.
const UnitColumn *FindColumn(const QString &caption);

// The field as export writes it: numbers in decimal; list and movement values by entry name, or
// the stored word where no entry names it; prerequisites by name in flag order, joined by ";";
// the icon as its picture number when the word is a picture's code, otherwise "code N".
QString ExportText(const UnitColumn &column, const UnitRecordBytes &record);

// The field as show prints it: like export, but a value no entry names is "value N", the
// prerequisites are joined by ", ", and the icon is "picture P (code N)" or "none (code N)".
QString ShownText(const UnitColumn &column, const UnitRecordBytes &record);

// Stores a cell, as export writes it, into the field; a cell equal to what export writes for the
// record changes nothing. Throws RecordError whose message, a sentence, names the column and
// says what it takes.
void StoreText(const UnitColumn &column, const QString &text, UnitRecordBytes &record);

// Adds or removes the named prerequisites (";" between names), keeping the others.
void ChangePrerequisites(const QString &names, bool add, UnitRecordBytes &record);

// The prerequisites the record holds, by name in flag order.
QStringList PrerequisiteList(const UnitRecordBytes &record);

// Prerequisite names as a cell holds them, ";" between names, and back: the one spelling of a
// list of names that export writes, import and the table's check list read.
QString JoinPrerequisiteNames(const QStringList &names);
QStringList SplitPrerequisiteNames(const QString &text);

// Whether a field holds another value in after than in before: the one test of a changed cell,
// from which a unit's, a file's and a window's changes are counted.
bool FieldChanged(const UnitColumn &column,
                  const UnitRecordBytes &before,
                  const UnitRecordBytes &after);

// A run of the record's bytes: those of one field, or opaque bytes that no field shows. Byte 29
// is both: its bits 0 to 2 hold prerequisites, its bits 3 to 7 no field.
struct ByteRange
{
    std::size_t first;
    std::size_t last;  // inclusive
    QString field;     // its caption, or empty for opaque bytes
    std::uint8_t mask; // for a one-byte range, the bits it covers; 0xFF otherwise
};

// The record from byte 0 to byte 91, as the fields and the opaque runs between them cover it,
// in order of offset. The opaque bits of byte 29 are a range of their own after the field's.
const QList<ByteRange> &RecordLayout();

// The captions of the columns, in window order.
QStringList Captions();

// The fields that differ between two records, each as "caption: before -> after".
QStringList ChangedFields(const UnitRecordBytes &before, const UnitRecordBytes &after);

// The fields in which edited differs from was, made on now: a unit's edits carried over to the
// bytes its file holds after another program changed it, or a step of a history made again on a
// record that changed since. When was and now are the same, edited itself.
UnitRecordBytes
Rebased(const UnitRecordBytes &edited, const UnitRecordBytes &was, const UnitRecordBytes &now);
