#pragma once

// The 48 icon pictures in one 8 x 6 grid, to pick one from: a click, or Return or Space on the
// keyboard cursor, picks; the arrows, Home and End move the cursor. The current picture is
// framed and the one under the pointer lit. It picks a picture and touches no record: the
// editor's picker and the table's icon cell each do with the pick what they need.

#include <QImage>
#include <QWidget>

class ClickableImage;

class IconGrid : public QWidget
{
    Q_OBJECT

public:
    explicit IconGrid(QWidget *parent = nullptr);

    // Draws pictures 1 to 48 into the grid, each at its cell; throws PictureError when one is
    // missing, leaving the grid as it was.
    void fill();
    // Puts a drawn image, 256 x 144, in place of the pictures.
    void setGrid(const QImage &grid);
    // Frames the current picture (0 for none) and starts the keyboard cursor on it.
    void setCurrent(int picture);

    // A click at a point of the grid picks the picture under it; anywhere else does nothing.
    void clickAt(const QPoint &position);

    ClickableImage *image() const { return Image1; }

signals:
    void picked(int picture);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showMarks();
    void moveCursor(int to);

    ClickableImage *Image1;
    QImage grid;
    int currentPicture = 0;
    int hoverPicture = 0;
    int cursorPicture = 1;
    bool cursorShown = false;
};
