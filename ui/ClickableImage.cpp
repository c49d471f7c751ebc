/*
 * Turns a left release inside the picture into the clicked signal, and a tooltip request into a
 * text looked up for that point.
 */
#include "ui/ClickableImage.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

void ClickableImage::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the picture is a click abandoned, as with buttons.
    const QPoint position = event->position().toPoint();
    if (event->button() == Qt::LeftButton && rect().contains(position))
        emit clicked(position);
    QLabel::mouseReleaseEvent(event);
}

bool ClickableImage::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && toolTipAt) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString text = toolTipAt(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        // Counts as handled even with no text, so QLabel's own tooltip does not appear instead.
        return true;
    }
    return QLabel::event(event);
}
