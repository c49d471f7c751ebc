/*
 * Applies a patch to a folder of unit files in two phases. PlanPatch reads each file the patch
 * names, works out its new bytes in memory and collects every problem, so that a patch that does
 * not fit is refused before anything is written. CarryOutPatch then takes the finished plan,
 * writes all changed and added files together through WriteWholeFiles, and removes files last. The
 * contents read while planning travel in each step, and both the write and the removal compare the
 * disk with them. PatchSummary reports from the same plan, whether or not it was carried out.
 */
#include "batch/PatchApply.h"

#include "batch/BatchWrite.h"
#include "batch/ReferenceUnits.h"
#include "batch/Unit.h"
#include "record/PrerequisiteFlags.h"
#include "record/Problems.h"
#include "record/QuotedText.h"
#include "record/RecordError.h"
#include "record/SaveRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace {

// The unit's lines, one kind at a time, laid on the file's bytes.
struct UnitApplier
{
    // The references belong to the caller of ApplyPatchUnit. Lines are judged mostly against
    // current, the file as read, while the result grows in out.bytes.
    const PatchUnit &unit;
    const QByteArray &current;
    const QString &where;
    PatchOutcome out;

    // One line's outcome, counted, said when it changes the file, and named when it conflicts.
    void note(const PatchLineResult &result, const QString &said, const QString &conflict)
    {
        // Each line ends in exactly one of these states, and its result joins out.lines whichever
        // it is. A conflict is only recorded, so the lines after it are still tried and one run
        // names them all.
        switch (result.state) {
        case PatchLineResult::Change:
            ++out.changes;
            out.said << said;
            break;
        case PatchLineResult::Already:
            ++out.already;
            break;
        case PatchLineResult::Conflict:
            out.conflicts << QStringLiteral("%1 line %2: %3: %4")
                                 .arg(where)
                                 .arg(result.line)
                                 .arg(QuotedPath(unit.name), Sentence(conflict));
            break;
        }
        out.lines << result;
    }

    static PatchLineResult::State stateOf(bool holdsOld, bool holdsNew)
    {
        // The old side is tested first, so a line whose two sides both fit the file counts as a
        // change.
        return holdsOld   ? PatchLineResult::Change
               : holdsNew ? PatchLineResult::Already
                          : PatchLineResult::Conflict;
    }

    void fields(UnitRecordBytes &record)
    {
        // A copy taken before the first edit: every line is compared with what the file held, not
        // with what an earlier line of the same patch stored in record.
        const UnitRecordBytes read = record;
        for (const PatchFieldEdit &edit : unit.fields) {
            const QString holds = ExportText(*edit.column, read);
            const PatchLineResult result{stateOf(holds == edit.from, holds == edit.to),
                                         edit.line,
                                         edit.column->caption,
                                         holds,
                                         edit.from,
                                         edit.to,
                                         edit.column};
            // Only a line that finds its old value stores anything. A conflicting line leaves the
            // field as it is.
            if (result.state == PatchLineResult::Change)
                StoreText(*edit.column, edit.to, record);
            note(result,
                 QStringLiteral("%1: %2 -> %3").arg(edit.column->caption, edit.from, edit.to),
                 QStringLiteral("%1 holds %2, but the patch expects %3 and wants %4")
                     .arg(edit.column->caption, holds, edit.from, edit.to));
        }
    }

    // Each bit holds one of its two values: a bit is never a conflict, so that two mods that
    // add different structures both stand.
    void bits(UnitRecordBytes &record)
    {
        const UnitColumn *column = FindColumn(QLatin1String(Prerequisites.caption));
        for (const PatchBitEdit &edit : unit.bits) {
            const FlagPlace place = PrerequisitePlace(edit.bit);
            std::uint8_t &byte = record[place.offset];
            // Read from record as fields() and the earlier bit lines left it, so a second line
            // that wants the same value for the same bit counts as already applied.
            const bool holds = (byte >> place.bit) & 1u;
            const QString name = PatchBitName(edit.bit);
            const auto side = [&](bool set) {
                return QStringLiteral("%1 %2").arg(QLatin1String(set ? "with" : "without"), name);
            };
            // The old value of a bit is simply the opposite of edit.set, so one of the two tests
            // always holds and stateOf cannot answer Conflict. That is why note() gets an empty
            // conflict text below. A bit from PrerequisiteCount on carries no column in its
            // result, though it still shows the caption.
            const PatchLineResult result{stateOf(holds != edit.set, holds == edit.set),
                                         edit.line,
                                         column->caption,
                                         side(holds),
                                         side(!edit.set),
                                         side(edit.set),
                                         edit.bit < PrerequisiteCount ? column : nullptr};
            // The bit is known to hold the opposite value here, so flipping it sets or clears it
            // as wanted: setting bit 1 of 0x05 gives 0x07.
            if (result.state == PatchLineResult::Change)
                byte ^= std::uint8_t(1u << place.bit);
            note(result,
                 QStringLiteral("%1: %2%3")
                     .arg(column->caption, QLatin1String(edit.set ? "+" : "-"), name),
                 QString());
        }
    }

    void size()
    {
        if (!unit.size)
            return;
        const PatchSizeEdit &edit = *unit.size;
        const PatchLineResult result{
            stateOf(current.size() == edit.from, current.size() == edit.to),
            edit.line,
            QStringLiteral("size"),
            QString::number(current.size()),
            QString::number(edit.from),
            QString::number(edit.to),
            nullptr};
        // Cuts the end off or pads it with zero bytes: from 100 to 104 adds four zeros, which
        // bytes() can then fill. The state comes from current, but the cut or padding is made on
        // out.bytes.
        if (result.state == PatchLineResult::Change) {
            if (edit.to < out.bytes.size())
                out.bytes.truncate(edit.to);
            else
                out.bytes.append(QByteArray(edit.to - out.bytes.size(), '\0'));
        }
        note(result,
             QStringLiteral("size: %1 -> %2").arg(edit.from).arg(edit.to),
             QStringLiteral("the file is %1 bytes long, but the patch expects %2 and wants %3")
                 .arg(current.size())
                 .arg(edit.from)
                 .arg(edit.to));
    }

    // A side the file lacks is held where the file ends before the offset.
    bool holdsSide(const PatchByteEdit &edit, const QByteArray &side) const
    {
        if (side.isEmpty())
            return current.size() <= edit.offset;
        // Near the end of the file mid() returns fewer bytes than asked, so a side that reaches
        // past the end does not match: four bytes at offset 100 of a 102-byte file are compared
        // with two.
        return current.mid(edit.offset, side.size()) == side;
    }

    void bytes()
    {
        for (const PatchByteEdit &edit : unit.bytes) {
            // The longer side sets how much of the file a message shows, so that neither side is
            // compared by eye with too few bytes.
            const qsizetype n = std::max(edit.from.size(), edit.to.size());
            // This is the place inside the file and hides the member of the same name, which
            // note() still puts at the start of a conflict.
            const QString where = PatchBytesWhere(edit);
            const QString holds = PatchBytesText(current.mid(edit.offset, n));
            const PatchLineResult result{
                stateOf(holdsSide(edit, edit.from), holdsSide(edit, edit.to)),
                edit.line,
                where,
                holds,
                PatchBytesText(edit.from),
                PatchBytesText(edit.to),
                nullptr};
            // The replacement is as long as what it covers, so the length of the file stays as
            // size() left it. An empty new side has nothing to write, since shortening is done in
            // size(). The last test keeps a write from running past the end of out.bytes.
            if (result.state == PatchLineResult::Change && !edit.to.isEmpty()
                && edit.offset + edit.to.size() <= out.bytes.size())
                out.bytes.replace(edit.offset, edit.to.size(), edit.to);
            note(result,
                 QStringLiteral("%1: %2 -> %3").arg(where, result.from, result.to),
                 QStringLiteral("%1 hold %2, but the patch expects %3 and wants %4")
                     .arg(where, holds, result.from, result.to));
        }
    }
};

} // namespace

// Works in memory only and returns a result even when lines conflict. Its bytes then hold just the
// lines that fitted, so a caller must look at conflicts before using them, as checkChanged does.
PatchOutcome ApplyPatchUnit(const PatchUnit &unit, const QByteArray &current, const QString &where)
{
    UnitApplier applier{unit, current, where, {}};
    // Starting from the whole file carries over everything the patch does not name.
    applier.out.bytes = current;
    UnitRecordBytes record = RecordOfBytes(current);
    applier.fields(record);
    applier.bits(record);
    // The edited record goes back before bytes() runs, so byte lines are laid over it and not
    // overwritten by it.
    applier.out.bytes.replace(
        0,
        qsizetype(record.size()),
        QByteArray(reinterpret_cast<const char *>(record.data()), qsizetype(record.size())));
    // Must come before bytes(). When a patch grows a 100-byte file to 104 and fills offset 100,
    // those four bytes fit only once out.bytes has been lengthened; in the other order they would
    // be skipped and stay zero.
    applier.size();
    applier.bytes();
    return applier.out;
}

namespace {

// The checks of one patch on one folder, every problem kept.
struct PatchCheck
{
    // Held by reference, so both strings must outlive the check. PlanPatch fills this struct by
    // position, so the order of the data members matters.
    const QString &folder;
    const QString &shownPatch;
    QDir dir;
    std::optional<NameMatch> names; // the folder's units, listed once a name is not there as it is
    QHash<QString, int> lineOf;     // each file the patch names, with its unit's line

    // The folder's name for the unit: its own when a file has it, else the one alike but for
    // case, as zarn-unit diff matches; empty for none. A folder of thousands is listed only when
    // a name is not found as it stands.
    QString nameFor(const QString &name)
    {
        if (QFileInfo(dir.filePath(name)).exists())
            return name;
        // Listed at most once for the whole patch. Nothing is written while the checks run, so the
        // list is reused for later names.
        if (!names) {
            QStringList listed;
            for (const QString &path : UnitFilesIn(folder))
                listed << QFileInfo(path).fileName();
            names.emplace(listed);
        }
        return names->find(name);
    }
    Problems problems;
    PatchPlan plan;

    QString at(const PatchUnit &unit) const
    {
        return QStringLiteral("%1 line %2: ").arg(shownPatch).arg(unit.line);
    }

    // The unit's file as read, or none when it cannot be read, which is a problem.
    std::optional<UnitFileContents> read(const PatchUnit &unit, const QString &path)
    {
        try {
            return ReadUnitFile(path);
        } catch (const RecordError &error) {
            // Noted and not thrown on, so that the remaining units are still checked and reported
            // together.
            problems.add(at(unit) + Sentence(error.message()));
            return std::nullopt;
        }
    }

    void check(const PatchUnit &unit)
    {
        PatchStep step;
        step.name = unit.name;
        const QString found = nameFor(unit.name);
        // The folder's own spelling wins, so a patch that names "Tank.wsa" changes an existing
        // "tank.wsa" instead of making a second file. With no match the patch's name is the path
        // for a new file.
        step.path = dir.filePath(found.isEmpty() ? unit.name : found);
        // Two names alike but for case may find one file: it is changed once or not at all.
        if (const auto earlier = lineOf.constFind(step.path); earlier != lineOf.constEnd()) {
            problems.add(at(unit)
                         + QStringLiteral("%1 is the file the unit on line %2 names already.")
                               .arg(QuotedPath(step.path))
                               .arg(*earlier));
            return;
        }
        // Entered before the file is read, so a second unit that names a file which cannot be read
        // is still reported as a duplicate.
        lineOf.insert(step.path, unit.line);
        // QFileInfo::exists() is false for a link whose target is gone. Such a link is read too,
        // so that its name is not taken for a free one.
        if (!found.isEmpty() || QFileInfo(step.path).isSymLink()) {
            step.read = read(unit, step.path);
            if (!step.read)
                return;
        }
        // Empty both for a missing file and for one without bytes, so the three checks below ask
        // step.read first to tell them apart.
        const QByteArray bytes
            = step.read ? SavedBytes(step.read->record, step.read->tail) : QByteArray();
        switch (unit.kind) {
        case PatchUnit::Changed:
            checkChanged(unit, step, bytes);
            break;
        case PatchUnit::Added:
            checkAdded(unit, step, bytes);
            break;
        case PatchUnit::Removed:
            checkRemoved(unit, step, bytes);
            break;
        }
        // A step whose check found a problem is added as well. PlanPatch throws on problems before
        // it returns the plan.
        plan.steps.append(std::move(step));
    }

    // A unit the patch adds is made where no file has its name, or is there already.
    void checkAdded(const PatchUnit &unit, PatchStep &step, const QByteArray &bytes)
    {
        if (!step.read) {
            step.action = PatchStep::Create;
            step.bytes = unit.data;
            step.changes = 1;
            step.said
                << QStringLiteral("added, %1").arg(Counted(unit.data.size(), "byte", "bytes"));
        } else if (bytes == unit.data) {
            // The file is there with exactly the patch's bytes, as after an earlier run, so the
            // step keeps no action and the file is not written again.
            step.already = 1;
        } else {
            problems.add(
                at(unit)
                + QStringLiteral(
                      "the patch adds %1, but %2 holds a file of that name with other bytes.")
                      .arg(QuotedPath(unit.name), QuotedPath(folder)));
        }
    }

    // A unit the patch removes goes only as it was when the patch was made.
    void checkRemoved(const PatchUnit &unit, PatchStep &step, const QByteArray &bytes)
    {
        if (!step.read) {
            // No file of that name is left, so applying the same patch a second time is no error.
            step.already = 1;
        } else if (bytes == unit.data) {
            step.action = PatchStep::Remove;
            step.changes = 1;
            step.said << QStringLiteral("removed");
        } else {
            problems.add(
                at(unit)
                + QStringLiteral(
                      "the patch removes %1 as it was made, but the file holds other bytes.")
                      .arg(QuotedPath(step.path)));
        }
    }

    void checkChanged(const PatchUnit &unit, PatchStep &step, const QByteArray &bytes)
    {
        if (!step.read) {
            problems.add(at(unit)
                         + QStringLiteral("the patch changes %1, which %2 does not hold.")
                               .arg(QuotedPath(unit.name), QuotedPath(folder)));
            return;
        }
        PatchOutcome outcome = ApplyPatchUnit(unit, bytes, shownPatch);
        for (const QString &conflict : std::as_const(outcome.conflicts))
            problems.add(conflict);
        const QByteArray hash = Sha256(bytes);
        // True when the file is neither the version the patch was made from nor the one it leads
        // to, for instance when a field the patch does not name was changed by other means. This
        // is no problem in itself; PatchSummary mentions it.
        step.elsewhere = hash != unit.before && hash != unit.after;
        step.changes = outcome.changes;
        step.already = outcome.already;
        step.said = std::move(outcome.said);
        // A unit whose lines are all applied already gets no action and no bytes, so its file is
        // left untouched.
        if (outcome.changes > 0) {
            step.action = PatchStep::Write;
            step.bytes = std::move(outcome.bytes);
        }
    }
};

// Up to ten names, then how many more.
QString quotedNames(const QStringList &names)
{
    // Needs at least one name, since takeLast() below must have one to take; the callers see to
    // that. Twelve names give ten, the last of them before a comma, " and 2 more".
    QStringList shown;
    for (qsizetype i = 0; i < names.size() && i < 10; ++i)
        shown << QuotedPath(names[i]);
    if (names.size() > 10)
        shown << QStringLiteral("%1 more").arg(names.size() - 10);
    if (shown.size() == 1)
        return shown.first();
    const QString last = shown.takeLast();
    return shown.join(QLatin1String(", ")) + QStringLiteral(" and ") + last;
}

} // namespace

PatchPlan PlanPatch(const UnitPatch &patch, const QString &folder, const QString &shownPatch)
{
    RequireListableFolder(folder, QStringLiteral("apply the patch to"));
    PatchCheck check{folder, shownPatch, QDir(folder), std::nullopt, {}, {}, {}};
    check.plan.files = patch.units.size();
    for (const PatchUnit &unit : patch.units)
        check.check(unit);
    // Thrown only after every unit was checked, so one message covers the whole patch.
    check.problems.throwIfAny(QStringLiteral("%1 in applying %2 to %3; no file was written.")
                                  .arg(Counted(check.problems.count(), "problem", "problems"),
                                       shownPatch,
                                       QuotedPath(folder)));
    // The plan is a member of a local object, which a plain return would copy; the move avoids
    // copying every file's bytes.
    return std::move(check.plan);
}

namespace {

// Removes each unit that still holds the bytes the patch removes; the first that does not, or
// cannot be removed, ends it with what was and was not done.
void removeUnits(const QList<const PatchStep *> &removals, qsizetype written)
{
    QStringList removed;
    for (qsizetype k = 0; k < removals.size(); ++k) {
        const PatchStep &step = *removals[k];
        // Only checkRemoved plans a removal, and only for a file it has read, so step.read is
        // filled here.
        UnitFileState seen = step.read->onDisk;
        QString reason;
        QFile file(step.path);
        // Compared again right before the removal, because the file may have changed since the
        // plan was made. In that case remove() is not called at all.
        if (CompareWithDisk(step.path, seen, step.read->tail) != DiskState::Unchanged)
            reason = QStringLiteral("The file changed on disk since it was read");
        else if (!file.remove())
            reason = file.errorString();
        if (reason.isEmpty()) {
            removed << step.name;
            continue;
        }
        QStringList left;
        // Starts at k, so the file that failed is counted as left: if the second of three fails,
        // one is named as removed and two as not removed.
        for (qsizetype j = k; j < removals.size(); ++j)
            left << removals[j]->name;
        QString message
            = CannotMessage(QStringLiteral("remove"), step.path, reason) + QLatin1Char(' ');
        message += QStringLiteral("Every changed or added file was written (%1); ")
                       .arg(Counted(written, "file", "files"));
        if (!removed.isEmpty())
            message += QStringLiteral("%1 removed; ").arg(quotedNames(removed));
        message += QStringLiteral("%1 not removed.").arg(quotedNames(left));
        throw RecordError(message);
    }
}

} // namespace

void CarryOutPatch(const PatchPlan &plan)
{
    std::vector<WholeFileWrite> writes;
    // Pointers into plan.steps, valid because the plan is const and outlives this call.
    QList<const PatchStep *> removals;
    for (const PatchStep &step : plan.steps) {
        // step.read tells WriteWholeFiles what may be written over. For a created file it is
        // empty, so a file that has appeared there since the plan is refused.
        if (step.action == PatchStep::Write || step.action == PatchStep::Create)
            writes.push_back({step.path, step.bytes, step.read});
        else if (step.action == PatchStep::Remove)
            removals << &step;
    }
    try {
        WriteWholeFiles(writes);
    } catch (const RecordError &error) {
        // With no removals to speak of, the error goes on with its own type. The one thrown below
        // is a plain RecordError whatever was caught.
        if (removals.isEmpty())
            throw;
        throw RecordError(Sentence(error.message())
                          + QStringLiteral(" No unit the patch removes was removed."));
    }
    // Last, once every write is committed: a unit removed is the one change a failed write could
    // not take back.
    removeUnits(removals, qsizetype(writes.size()));
}

QString PatchSummary(const PatchPlan &plan, bool dryRun)
{
    qsizetype changes = 0, units = 0, already = 0;
    QStringList elsewhere;
    for (const PatchStep &step : plan.steps) {
        changes += step.changes;
        // Counts lines for a changed unit, but one for a whole unit that was already added or
        // removed.
        already += step.already;
        // Only units with something to do are counted; a unit that differs elsewhere is named
        // below even if it has no action.
        units += step.action == PatchStep::Nothing ? 0 : 1;
        if (step.elsewhere)
            elsewhere << step.name;
    }
    QString text = QStringLiteral("%1 in %2 %3")
                       .arg(Counted(changes, "change", "changes"),
                            Counted(units, "unit", "units"),
                            QLatin1String(dryRun ? "would be applied" : "applied"));
    if (already > 0)
        text += QStringLiteral("; %1 already applied").arg(already);
    if (!elsewhere.isEmpty())
        text += QStringLiteral("; %1 differed from the base elsewhere").arg(quotedNames(elsewhere));
    text += dryRun ? QStringLiteral("; nothing was written.") : QStringLiteral(".");
    return dryRun ? QStringLiteral("Dry run: ") + text : text;
}
