#include "ui/ChangeTracker.h"

#include "record/UnitFile.h"
#include "ui/FieldFacts.h"

#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStatusBar>

#include <algorithm>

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

void setItemsBold(QListWidget *list, const PrerequisiteMarks &now, const PrerequisiteMarks *was)
{
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        const bool bold = was && now[std::size_t(i)] != (*was)[std::size_t(i)];
        if (item->font().bold() != bold) {
            QFont itemFont = item->font();
            itemFont.setBold(bold);
            const QSignalBlocker noEditSignals(list);
            item->setFont(itemFont);
        }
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
    unsaved = false;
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
    palette.setColor(QPalette::Base,
                     QColor((base.red() + 255 * 2) / 3, base.green() * 2 / 3, base.blue() * 2 / 3));
    edit->setPalette(palette);
    edit->setToolTip(problem);
}

void ChangeTracker::show(const ControlValues &now)
{
    const UnitRecordBytes *file = written ? &*written : nullptr;
    const ControlValues *was = writtenValues ? &*writtenValues : nullptr;
    for (std::size_t i = 0; i < NumberBoxCount; ++i) {
        setBold(controls.boxCaptions.at(qsizetype(i)), was && now.boxTexts[i] != was->boxTexts[i]);
        QLineEdit *box = controls.numberBoxes.at(qsizetype(i));
        if (!box->property("invalid").toBool())
            box->setToolTip(NumberFieldFacts(i, file));
    }
    setBold(controls.commandCaption, was && now.commandEntry != was->commandEntry);
    setBold(controls.projectileCaption, was && now.projectileEntry != was->projectileEntry);
    setBold(controls.movement, was && now.movementChoice != was->movementChoice);
    setItemsBold(controls.prerequisites, now.prerequisites, was ? &was->prerequisites : nullptr);
    const bool iconChanged = was && now.previewPicture != was->previewPicture;
    controls.iconPanel->setFrameStyle(QFrame::Panel
                                      | (iconChanged ? QFrame::Sunken : QFrame::Raised));
    controls.commandList->setToolTip(ListFieldFacts(CommandList, file));
    controls.projectileList->setToolTip(ListFieldFacts(ProjectileList, file));
    controls.movement->setToolTip(ListFieldFacts(MovementList, file));

#ifdef Q_OS_MACOS
    controls.window->setWindowModified(unsaved); // shown in the window's close button
#else
    // The same flag, without asking for a "[*]" in the fixed caption, which Qt warns about
    // where the platform cannot show the flag itself.
    controls.window->setAttribute(Qt::WA_WindowModified, unsaved);
#endif
    fileStatus->setText(HasOpenUnitFile() ? QDir::toNativeSeparators(UnitFileName)
                                          : QStringLiteral("No unit file open"));
    writeStatus->setText(unsaved               ? QStringLiteral("Not written")
                         : writtenAt.isEmpty() ? QString()
                                               : QStringLiteral("Written at ") + writtenAt);
}
