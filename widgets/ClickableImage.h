#pragma once

#include <QLabel>

#include <functional>

// A picture that reports clicks with the position inside it, and can give a tooltip for any
// point of it.
class ClickableImage : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

    // The tooltip for a point inside the picture; empty for none.
    std::function<QString(QPoint)> toolTipAt;

    // Shows the picture to screen readers as a button whose press action clicks its middle.
    void makeAccessibleButton();
    // A click in the middle, as the keyboard or a screen reader gives it; nothing when disabled.
    void press();

signals:
    void clicked(QPoint position);
    void hovered(QPoint position); // the pointer moved over the picture
    void left();                   // the pointer left it

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool event(QEvent *event) override;
};
