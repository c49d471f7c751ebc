#include "ui/Unit2.h"

#include "record/UnitRecord.h"
#include "ui/DesignFont.h"
#include "widgets/IconGrid.h"
#include "widgets/IconPictures.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace {

constexpr QPoint PickerPosition(390, 265);

} // namespace

TForm2::TForm2(QWidget *parent)
    : QWidget(parent, Qt::Tool)
    , grid(new IconGrid(this))
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Select icon"));
    setFont(designFont());
    setFixedSize(IconGridSize);
    move(PickerPosition);
    // Closing the main window ends the run even while the picker is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    Image1 = grid->image();
    setFocusProxy(grid);
    connect(grid, &IconGrid::picked, this, &TForm2::PickIconCell);
}

void TForm2::fillGrid()
{
    grid->fill();
    gridStale = false;
}

void TForm2::showPicker(int current)
{
    if (gridStale)
        fillGrid();
    grid->setCurrent(current);
    show();
    raise();
    activateWindow();
}

void TForm2::mainWindowActivated()
{
    if (isVisible())
        fillGrid();
    else
        gridStale = true;
}

void TForm2::setGrid(const QImage &image)
{
    grid->setGrid(image);
}

void TForm2::Image1Click(const QPoint &position)
{
    grid->clickAt(position);
}

void TForm2::keyPressEvent(QKeyEvent *event)
{
    const bool plain
        = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    switch (plain ? event->key() : 0) {
    case Qt::Key_Escape: // closes the picker without a pick, as it would a dialog
        hide();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // The grid's keys, when they reach the window rather than the grid it hands its focus.
        QCoreApplication::sendEvent(grid, event);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TForm2::PickIconCell(int picture)
{
    PutRecordWord(IconCodeForPicture(picture), Field::IconCode.offset);
    emit iconPicked(picture);
    hide();
}
