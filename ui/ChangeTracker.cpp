#include "ui/ChangeTracker.h"

#include "record/QuotedText.h"
#include "record/UnitFile.h"
#include "ui/FieldFacts.h"
#include "widgets/FieldMarks.h"

#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStatusBar>

#include <algorithm>
#include <array>

namespace {

QLabel *statusLabel(QStatusBar *bar, const char *name)
{
    auto *label = new QLabel(bar);
    label->setObjectName(QLatin1String(name));
    return label;
}

void setBold(QWidget *widget, bool bold)
{
    if (widget->font().bold() == bold)
        return;
    QFont font = widget->font();
    font.setBold(bold);
    widget->setFont(font);
    // A caption in bold is wider; it must not be clipped.
    if (auto *label = qobject_cast<QLabel *>(widget); label && bold)
        label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
}

// The value a box's text stands for; none where its field cannot take the text.
std::optional<std::uint32_t> boxValueOf(std::size_t box, const QString &text)
{
    if (!BoxTextProblem(box, text).isEmpty())
        return std::nullopt;
    return BoxValue(box, text);
}

// Whether a box shows another value than the one written: "0300" for 300 is the same value; a
// text its field cannot take differs from any written value.
bool boxChanged(std::size_t box, const ControlValues &now, const ControlValues *was)
{
    if (!was || now.boxTexts[box] == was->boxTexts[box])
        return false;
    const std::optional<std::uint32_t> value = boxValueOf(box, now.boxTexts[box]);
    return !value || value != boxValueOf(box, was->boxTexts[box]);
}

// Whether any control shows another value than the one written.
bool valuesDiffer(const ControlValues &now, const ControlValues &was)
{
    for (std::size_t box = 0; box < NumberBoxCount; ++box) {
        if (boxChanged(box, now, &was))
            return true;
    }
    return now.commandEntry != was.commandEntry || now.projectileEntry != was.projectileEntry
           || now.movementChoice != was.movementChoice || now.prerequisites != was.prerequisites
           || now.previewPicture != was.previewPicture;
}

// What a screen reader is told of a changed control: that it changed, and what the file holds.
QString changedFrom(const QString &inFile)
{
    return QStringLiteral("Changed; the file holds %1.").arg(inFile);
}

// The entry a list showed for the file, or the stored word where no entry names it.
QString
entryInFile(const ListField &list, const std::optional<int> &entry, const UnitRecordBytes *file)
{
    if (entry)
        return QLatin1String(list.entries[*entry]);
    return UnnamedValueText(file ? GetRecordWord(*file, list.field.offset) : 0);
}

void describeList(QWidget *control,
                  const ListField &list,
                  const std::optional<int> &now,
                  const std::optional<int> *was,
                  const UnitRecordBytes *file)
{
    control->setAccessibleDescription(
        was && now != *was ? changedFrom(entryInFile(list, *was, file)) : QString());
}

// A changed prerequisite in bold, and each one's byte and bit for a screen reader.
void markItems(QListWidget *list, const PrerequisiteMarks &now, const PrerequisiteMarks *was)
{
    const QSignalBlocker noEditSignals(list);
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        const std::size_t flag = std::size_t(i);
        const bool changed = was && now[flag] != (*was)[flag];
        if (item->font().bold() != changed) {
            QFont itemFont = item->font();
            itemFont.setBold(changed);
            item->setFont(itemFont);
        }
        static const std::array<QString, PrerequisiteCount> places = [] {
            std::array<QString, PrerequisiteCount> all;
            for (std::size_t f = 0; f < all.size(); ++f)
                all[f] = PrerequisiteFacts(f) + QLatin1Char('.');
            return all;
        }();
        const QString &place = places[flag];
        const QString description = changed
                                        ? changedFrom((*was)[flag] ? QStringLiteral("it checked")
                                                                   : QStringLiteral("it unchecked"))
                                              + QLatin1Char(' ') + place
                                        : place;
        // Each change of an item's data redraws the list; most shows change none.
        if (item->data(Qt::AccessibleDescriptionRole).toString() != description)
            item->setData(Qt::AccessibleDescriptionRole, description);
    }
}

} // namespace

ChangeTracker::ChangeTracker(const TrackedControls &controls)
    : controls(controls)
    , fileStatus(statusLabel(controls.statusBar, "FileStatus"))
    , diskStatus(statusLabel(controls.statusBar, "DiskStatus"))
    , writeStatus(statusLabel(controls.statusBar, "WriteStatus"))
{
    controls.statusBar->addWidget(fileStatus, 1);
    controls.statusBar->addPermanentWidget(diskStatus);
    controls.statusBar->addPermanentWidget(writeStatus);
}

void ChangeTracker::takeAsWritten(const UnitRecordBytes &record,
                                  const ControlValues &values,
                                  const QString &when)
{
    written = record;
    writtenValues = values;
    writtenAt = when;
    diskStatus->clear();
}

void ChangeTracker::sayOnDisk(const QString &text)
{
    diskStatus->setText(text);
}

void ChangeTracker::checkBox(std::size_t box)
{
    QLineEdit *edit = controls.numberBoxes.at(qsizetype(box));
    const QString problem = BoxTextProblem(box, edit->text());
    edit->setProperty("invalid", !problem.isEmpty());
    edit->setAccessibleDescription(problem);
    if (problem.isEmpty()) {
        edit->setPalette(QPalette()); // the window's again; show() gives the facts back
        return;
    }
    // The box's own background, tinted red, so that the text stays readable.
    QPalette palette = edit->parentWidget()->palette();
    const QColor base = palette.color(QPalette::Base);
    palette.setColor(QPalette::Base, RefusedBase(base));
    edit->setPalette(palette);
    edit->setToolTip(problem);
}

void ChangeTracker::show(const ControlValues &now)
{
    const UnitRecordBytes *file = written ? &*written : nullptr;
    const ControlValues *was = writtenValues ? &*writtenValues : nullptr;
    unsaved = was && valuesDiffer(now, *was);
    for (std::size_t i = 0; i < NumberBoxCount; ++i) {
        const bool changed = boxChanged(i, now, was);
        setBold(controls.boxCaptions.at(qsizetype(i)), changed);
        QLineEdit *box = controls.numberBoxes.at(qsizetype(i));
        if (box->property("invalid").toBool())
            continue; // the box's problem is its tooltip and description
        box->setToolTip(NumberFieldFacts(i, file));
        box->setAccessibleDescription(changed ? changedFrom(was->boxTexts[i]) : QString());
    }
    showListMarks(now, was, file);
    markItems(controls.prerequisites, now.prerequisites, was ? &was->prerequisites : nullptr);
    const bool iconChanged = was && now.previewPicture != was->previewPicture;
    controls.iconPanel->setFrameStyle(QFrame::Panel
                                      | (iconChanged ? QFrame::Sunken : QFrame::Raised));
    controls.iconMark->setVisible(iconChanged);
    if (controls.preview->isEnabled()) {
        controls.preview->setAccessibleDescription(
            iconChanged ? changedFrom(QStringLiteral("picture %1").arg(was->previewPicture))
                        : QString());
    }
    showStatus();
}

void ChangeTracker::showListMarks(const ControlValues &now,
                                  const ControlValues *was,
                                  const UnitRecordBytes *file)
{
    setBold(controls.commandCaption, was && now.commandEntry != was->commandEntry);
    setBold(controls.projectileCaption, was && now.projectileEntry != was->projectileEntry);
    setBold(controls.movement, was && now.movementChoice != was->movementChoice);
    describeList(controls.commandList,
                 CommandList,
                 now.commandEntry,
                 was ? &was->commandEntry : nullptr,
                 file);
    describeList(controls.projectileList,
                 ProjectileList,
                 now.projectileEntry,
                 was ? &was->projectileEntry : nullptr,
                 file);
    describeList(controls.movement,
                 MovementList,
                 now.movementChoice,
                 was ? &was->movementChoice : nullptr,
                 file);
    controls.commandList->setToolTip(ListFieldFacts(CommandList, file));
    controls.projectileList->setToolTip(ListFieldFacts(ProjectileList, file));
    controls.movement->setToolTip(ListFieldFacts(MovementList, file));
}

void ChangeTracker::showStatus()
{
    // Where the platform shows the flag itself (the dot in the close button), Qt shows it
    // through setWindowModified; elsewhere the same flag is set without asking for a "[*]" in
    // the fixed caption, which Qt warns about.
    if (QGuiApplication::platformName() == QLatin1String("cocoa"))
        controls.window->setWindowModified(unsaved);
    else
        controls.window->setAttribute(Qt::WA_WindowModified, unsaved);
    fileStatus->setText(HasOpenUnitFile() ? ShownPath(UnitFileName)
                                          : QStringLiteral("No unit file open"));
    writeStatus->setText(unsaved               ? QStringLiteral("Not written")
                         : writtenAt.isEmpty() ? QString()
                                               : QStringLiteral("Written at ") + writtenAt);
}
