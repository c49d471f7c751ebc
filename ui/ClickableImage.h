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

signals:
    void clicked(QPoint position);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;
};
