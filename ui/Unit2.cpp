#include "ui/Unit2.h"

#include "record/UnitRecord.h"
#include "ui/ClickableImage.h"
#include "ui/DesignFont.h"
#include "ui/IconPictures.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPixmap>

#include <algorithm>

namespace {

constexpr QPoint ScreenPosition(390, 265);

} // namespace

TForm2::TForm2(QWidget *parent)
    : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Select icon"));
    setFont(designFont());
    setFixedSize(IconGridSize);
    move(ScreenPosition);
    setCursor(Qt::PointingHandCursor);
    // Closing the main window ends the run even while the picker is open.
    setAttribute(Qt::WA_QuitOnClose, false);

    Image1 = new ClickableImage(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(QRect(QPoint(0, 0), IconGridSize));
    Image1->setAccessibleName(QStringLiteral("Icons"));
    Image1->toolTipAt = [](QPoint position) {
        const std::optional<int> picture = PictureAtGridPoint(position);
        if (!picture)
            return QString();
        return QStringLiteral("Picture %1, stored as code %2")
            .arg(*picture)
            .arg(IconCodeForPicture(*picture));
    };
    connect(Image1, &ClickableImage::clicked, this, &TForm2::Image1Click);
    Image1->setMouseTracking(true);
    connect(Image1, &ClickableImage::hovered, this, [this](QPoint position) {
        const int picture = PictureAtGridPoint(position).value_or(0);
        if (picture != hoverPicture) {
            hoverPicture = picture;
            showMarks();
        }
    });
    connect(Image1, &ClickableImage::left, this, [this] {
        hoverPicture = 0;
        showMarks();
    });
    setFocusPolicy(Qt::StrongFocus); // the arrow keys move through the grid
}

void TForm2::fillGrid()
{
    QImage grid(IconGridSize, QImage::Format_RGB32);
    grid.fill(Qt::white);
    QPainter painter(&grid);
    for (int n = 1; n <= IconPictureCount; ++n)
        painter.drawImage(IconGridPosition(n), LoadIconPicture(n));
    painter.end();
    setGrid(grid);
    gridStale = false;
}

void TForm2::showPicker(int current)
{
    if (gridStale)
        fillGrid();
    currentPicture = current;
    cursorPicture = current >= 1 && current <= IconPictureCount ? current : 1;
    cursorShown = false;
    hoverPicture = 0;
    showMarks();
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
    grid = image;
    showMarks();
}

void TForm2::showMarks()
{
    QImage shown = grid;
    QPainter painter(&shown);
    const auto cell = [](int picture) {
        return QRect(IconGridPosition(picture), IconPictureSize);
    };
    if (hoverPicture > 0)
        painter.fillRect(cell(hoverPicture), QColor(255, 255, 255, 90));
    if (currentPicture >= 1 && currentPicture <= IconPictureCount) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawRect(cell(currentPicture).adjusted(1, 1, -1, -1));
    }
    if (cursorShown) {
        painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DashLine));
        painter.drawRect(cell(cursorPicture).adjusted(0, 0, -1, -1));
    }
    painter.end();
    Image1->setPixmap(QPixmap::fromImage(shown));
}

void TForm2::moveCursor(int to)
{
    cursorPicture = std::clamp(to, 1, IconPictureCount);
    cursorShown = true;
    showMarks();
}

void TForm2::Image1Click(const QPoint &position)
{
    if (const std::optional<int> picture = PictureAtGridPoint(position))
        PickIconCell(*picture);
}

void TForm2::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() != Qt::NoModifier && event->modifiers() != Qt::KeypadModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Escape: // closes the picker without a pick, as it would a dialog
        hide();
        return;
    case Qt::Key_Left:
        moveCursor(cursorPicture - 1);
        return;
    case Qt::Key_Right:
        moveCursor(cursorPicture + 1);
        return;
    case Qt::Key_Up:
        moveCursor(cursorPicture > IconGridColumns ? cursorPicture - IconGridColumns
                                                   : cursorPicture);
        return;
    case Qt::Key_Down:
        moveCursor(cursorPicture + IconGridColumns <= IconPictureCount
                       ? cursorPicture + IconGridColumns
                       : cursorPicture);
        return;
    case Qt::Key_Home:
        moveCursor(1);
        return;
    case Qt::Key_End:
        moveCursor(IconPictureCount);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        PickIconCell(cursorPicture);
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
