/*
 * Shows a patch's lines in a read-only table under a one-sentence summary, with OK and Cancel
 * below. The dialog takes the preview over into its own member first; the summary, the table model
 * and the state of OK are then all read from that copy. Nothing is applied here: accepting only
 * closes the dialog, and the caller can read the same preview back.
 */
#include "table/PatchPreviewDialog.h"

#include "record/QuotedText.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using Line = TablePatchPreview::Line;

QString stateText(Line::State state)
{
    // Indexed by the state's value, so the texts must stay in the order of Line::State, and a new
    // state needs its text here.
    static const char *const texts[]
        = {"Change", "Already applied", "Conflict", "Not in the table"};
    return QLatin1String(texts[state]);
}

// The patch's lines as rows; what stands against the patch tinted red, what it changes amber.
class PatchLinesModel : public QAbstractTableModel
{
public:
    PatchLinesModel(const QList<Line> &lines, QObject *parent)
        : QAbstractTableModel(parent)
        , lines(lines)
    {
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // The table is flat: only the invalid root index has rows, and a cell has none under it.
        return parent.isValid() ? 0 : int(lines.size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : 6;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // The row is used without a check, so the index must be a valid one of this model.
        const Line &line = lines[index.row()];
        // An alpha of 96 out of 255 lets the view's own background show through the tint. A line
        // already applied gets no colour.
        if (role == Qt::BackgroundRole) {
            if (line.state == Line::Conflict || line.state == Line::Outside)
                return QColor(0xE0, 0x30, 0x30, 96);
            if (line.state == Line::Change)
                return QColor(255, 170, 0, 96);
            return {};
        }
        if (role == Qt::ToolTipRole)
            return line.note.isEmpty() ? QVariant() : QVariant(line.note);
        if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
            return {};
        switch (index.column()) {
        case 0:
            return line.unit;
        case 1:
            return line.what;
        case 2:
            return line.holds;
        case 3:
            return line.from;
        case 4:
            return line.to;
        // The last column, State: a conflict with a note reads "Conflict: " and then the note, one
        // without just "Conflict". The note is repeated whole in the tooltip, where a narrow
        // column cannot cut it.
        default:
            return line.note.isEmpty() ? stateText(line.state)
                                       : stateText(line.state) + QStringLiteral(": ") + line.note;
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // One name for each column, in the order of the cases in data(); a column added needs a
        // change here, there and in columnCount().
        static const char *const names[] = {"Unit", "Field", "Holds", "Old", "New", "State"};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
            && section < columnCount())
            return QLatin1String(names[section]);
        return {};
    }

private:
    // A reference, not a copy: the list must be there as long as rows are asked for. The model
    // announces no changes, so the list must also stay as it is while shown.
    const QList<Line> &lines;
};

} // namespace

PatchPreviewDialog::PatchPreviewDialog(const QString &patchName,
                                       TablePatchPreview preview,
                                       QWidget *parent)
    : QDialog(parent)
    , shown(std::move(preview))
{
    setObjectName(QStringLiteral("ApplyPatch"));
    setWindowTitle(QStringLiteral("Apply Patch"));
    summary = new QLabel(this);
    summary->setObjectName(QStringLiteral("Summary"));
    summary->setWordWrap(true);
    // As plain text, a file name that happens to look like markup is shown as it is written.
    summary->setTextFormat(Qt::PlainText);
    // Both texts go into one arg() call, which fills the places together; in two chained calls a
    // "%2" inside the patch's name would be taken for a place.
    QString text = QStringLiteral("%1: %2.").arg(QuotedPath(patchName), shown.summary());
    if (!shown.applicable())
        text += QStringLiteral(" Nothing can be applied while a conflict or a change the table "
                               "cannot make stands.");
    summary->setText(text);
    summary->setAccessibleName(text);

    lines = new QTableView(this);
    lines->setObjectName(QStringLiteral("Preview"));
    lines->setAccessibleName(QStringLiteral("The patch's lines"));
    // A view does not take ownership of its model, so the dialog is made the model's parent.
    lines->setModel(new PatchLinesModel(shown.lines, this));
    lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lines->setSelectionBehavior(QAbstractItemView::SelectRows);
    lines->verticalHeader()->hide();
    lines->setWordWrap(false);
    lines->horizontalHeader()->setStretchLastSection(true);
    // Has to come after setModel(), since the widths are measured from the model's texts.
    lines->resizeColumnsToContents();

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // A patch that could be applied but has 0 changes leaves OK disabled too, so an accepted
    // dialog has at least one change to make.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(shown.applicable() && shown.changes > 0);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(summary);
    layout->addWidget(lines, 1);
    layout->addWidget(buttons);
    resize(760, 420);
    // The keyboard starts in the lines, so the arrow keys move through them at once.
    lines->setFocus();
}
