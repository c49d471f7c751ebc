#include "ui/Unit2.h"

#include "record/UnitRecord.h"
#include "ui/ClickableImage.h"
#include "ui/DesignFont.h"
#include "ui/IconCodes.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>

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

void TForm2::showPicker()
{
    if (gridStale)
        fillGrid();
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

void TForm2::setGrid(const QImage &grid)
{
    Image1->setPixmap(QPixmap::fromImage(grid));
}

void TForm2::Image1Click(const QPoint &position)
{
    if (const std::optional<int> picture = PictureAtGridPoint(position))
        PickIconCell(*picture);
}

void TForm2::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the picker without a pick, as it would a dialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm2::PickIconCell(int picture)
{
    PutRecordWord(IconCodeForPicture(picture), Field::IconCode.offset);
    emit iconPicked(picture);
    hide();
}
