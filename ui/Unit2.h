#pragma once

#include <QWidget>

#include <optional>

class ClickableImage;

// The icon picker: all 48 icon pictures in one 8 x 6 grid. A click stores the picture's code in
// the record, reports the pick and hides the picker.
class TForm2 : public QWidget
{
    Q_OBJECT

public:
    explicit TForm2(QWidget *parent = nullptr);

    // Draws pictures 1 to 48 into the grid, each at its cell; throws EditorError when one is
    // missing, leaving the grid as it was.
    void fillGrid();
    // Shows the picker and brings it to the front, drawing the grid first if it is stale; the
    // current picture (0 for none) is framed, and the keyboard cursor starts on it.
    void showPicker(int current = 0);
    // The main window was activated: a visible picker draws its grid again at once, a hidden one
    // when it is next shown, so that a hidden grid costs nothing at start-up.
    void mainWindowActivated();

    // Puts a drawn image, 256 x 144, in place of the grid.
    void setGrid(const QImage &grid);

    // A click at a point of the grid picks the picture under it; anywhere else does nothing.
    void Image1Click(const QPoint &position);
    // Stores picture n's code in the record, reports it and hides the picker.
    void PickIconCell(int picture);

    ClickableImage *Image1;

signals:
    void iconPicked(int picture);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Shows the grid with the current picture framed, the one under the pointer lit, and the
    // keyboard cursor once a key has moved it.
    void showMarks();
    void moveCursor(int to);

    bool gridStale = true;
    QImage grid;
    int currentPicture = 0;
    int hoverPicture = 0;
    int cursorPicture = 1;
    bool cursorShown = false;
};
