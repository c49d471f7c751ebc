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

    // The drawn grid, 256 x 144; the main window draws it whenever it is activated.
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
};
