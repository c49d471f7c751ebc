#pragma once

#include <QWidget>

#include <optional>

class ClickableImage;
class IconGrid;

// The icon picker: the window of the 48 pictures' grid. A pick stores the picture's code in the
// record, reports the pick and hides the picker; Escape hides it without one.
class TForm2 : public QWidget
{
    Q_OBJECT

public:
    explicit TForm2(QWidget *parent = nullptr);

    // Draws pictures 1 to 48 into the grid, each at its cell; throws PictureError when one is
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
    IconGrid *grid;
    bool gridStale = true;
};
