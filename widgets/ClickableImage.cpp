/*
 * Turns mouse, tooltip and accessibility input on a picture label into signals and per-point
 * tooltips. Mouse releases and press() both end in clicked, so receivers handle one signal
 * whatever the source. Accessibility is opt-in: makeAccessibleButton() registers a factory and
 * marks the widget, and the factory wraps marked widgets alone.
 */
#include "widgets/ClickableImage.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

namespace {

const char *const AccessibleButtonProperty = "zarnAccessibleButton";

// A picture that acts as a button: screen readers see the role and can press it.
class AccessiblePicture : public QAccessibleWidget
{
public:
    explicit AccessiblePicture(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::Button)
    {
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString &name) override
    {
        if (name == pressAction())
            static_cast<ClickableImage *>(widget())->press();
    }
};

// Returning null leaves the object to Qt's other factories, so an unmarked picture keeps its
// ordinary label interface.
QAccessibleInterface *accessiblePictures(const QString &className, QObject *object)
{
    if (className == QLatin1String("ClickableImage") && object && object->isWidgetType()
        && object->property(AccessibleButtonProperty).toBool()) {
        return new AccessiblePicture(static_cast<QWidget *>(object));
    }
    return nullptr;
}

} // namespace

void ClickableImage::makeAccessibleButton()
{
    // The static initialiser runs once per process, so many pictures share one installed factory.
    static const bool installed = [] {
        QAccessible::installFactory(accessiblePictures);
        return true;
    }();
    Q_UNUSED(installed);
    setProperty(AccessibleButtonProperty, true);
}

void ClickableImage::press()
{
    // A 32 by 24 picture reports (15, 11), since QRect::center() rounds down.
    if (isEnabled())
        emit clicked(rect().center());
}

void ClickableImage::mouseMoveEvent(QMouseEvent *event)
{
    // Without mouse tracking, Qt sends moves only while a button is held.
    emit hovered(event->position().toPoint());
    QLabel::mouseMoveEvent(event);
}

void ClickableImage::leaveEvent(QEvent *event)
{
    emit left();
    QLabel::leaveEvent(event);
}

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
        // Returning true even for empty text keeps QLabel from showing the widget's fixed tooltip
        // instead.
        return true;
    }
    return QLabel::event(event);
}
