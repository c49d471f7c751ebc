/*
 * Composes the icon pictures into one image and shows it in a child ClickableImage with marks
 * drawn over it. Pointer signals and keys change the hover, current and cursor numbers, and
 * showMarks then redraws from the unmarked grid image, so old marks never need erasing. A click or
 * a confirming key only emits picked; the frame moves when setCurrent is called.
 */
#include "widgets/IconGrid.h"

#include "widgets/ClickableImage.h"
#include "widgets/IconPictures.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPixmap>

#include <algorithm>
#include <optional>

IconGrid::IconGrid(QWidget *parent)
    : QWidget(parent)
    , Image1(new ClickableImage(this))
{
    setObjectName(QStringLiteral("IconGrid"));
    setFixedSize(IconGridSize);
    setCursor(Qt::PointingHandCursor);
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
    connect(Image1, &ClickableImage::clicked, this, &IconGrid::clickAt);
    Image1->setMouseTracking(true);
    connect(Image1, &ClickableImage::hovered, this, [this](QPoint position) {
        const int picture = PictureAtGridPoint(position).value_or(0);
        // Moves within one cell change nothing, so the image is rebuilt only when the pointer
        // enters another cell; 0 stands for no picture.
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

void IconGrid::fill()
{
    QImage pictures(IconGridSize, QImage::Format_RGB32);
    pictures.fill(Qt::white);
    QPainter painter(&pictures);
    for (int n = 1; n <= IconPictureCount; ++n)
        painter.drawImage(IconGridPosition(n), LoadIconPicture(n));
    painter.end();
    setGrid(pictures);
}

void IconGrid::setGrid(const QImage &image)
{
    grid = image;
    showMarks();
}

void IconGrid::setCurrent(int picture)
{
    currentPicture = picture;
    // A number outside the range, such as 0, gets no frame, yet the cursor still needs a valid
    // cell to start from, so it takes picture 1.
    cursorPicture = picture >= 1 && picture <= IconPictureCount ? picture : 1;
    cursorShown = false;
    hoverPicture = 0;
    showMarks();
}

void IconGrid::showMarks()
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
        // Half of the 2-pixel pen falls outside the rectangle, so insetting by 1 keeps the frame
        // inside its 32 x 24 cell.
        painter.drawRect(cell(currentPicture).adjusted(1, 1, -1, -1));
    }
    if (cursorShown) {
        painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DashLine));
        painter.drawRect(cell(cursorPicture).adjusted(0, 0, -1, -1));
    }
    painter.end();
    Image1->setPixmap(QPixmap::fromImage(shown));
}

void IconGrid::moveCursor(int to)
{
    // Left on picture 1 and Right on the last picture stay put; between them the cursor runs on
    // across rows, so Left from 9 goes to 8.
    cursorPicture = std::clamp(to, 1, IconPictureCount);
    cursorShown = true;
    showMarks();
}

void IconGrid::clickAt(const QPoint &position)
{
    if (const std::optional<int> picture = PictureAtGridPoint(position))
        emit picked(*picture);
}

void IconGrid::keyPressEvent(QKeyEvent *event)
{
    // Keypad arrows and Enter carry KeypadModifier, so it is let through; Shift, Ctrl and other
    // combinations go to the base class.
    if (event->modifiers() != Qt::NoModifier && event->modifiers() != Qt::KeypadModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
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
        // From 41, one row down would be 49; without this test the clamp in moveCursor would send
        // the cursor sideways to 48.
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
        // Works before any arrow press too, picking the cell setCurrent chose although no cursor
        // is drawn yet.
        emit picked(cursorPicture);
        return;
    default:
        QWidget::keyPressEvent(event); // Escape and the rest go to the parent
    }
}
