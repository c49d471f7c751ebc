/*
 * Tints a text box and gives it a refusal sentence, or clears both, and limits typing to digits.
 */
#include "widgets/FieldMarks.h"

#include <QColor>
#include <QLineEdit>
#include <QPalette>
#include <QRegularExpressionValidator>

QColor RefusedBase(const QColor &base)
{
    // White gives (255, 170, 170): red moves two thirds towards 255, the others lose a third.
    return QColor((base.red() + 255 * 2) / 3, base.green() * 2 / 3, base.blue() * 2 / 3);
}

void ShowRefusal(QLineEdit *box, const QString &refusal)
{
    // Starting from the parent's palette keeps repeated refusals from deepening the tint.
    QPalette palette = box->parentWidget() ? box->parentWidget()->palette() : box->palette();
    if (!refusal.isEmpty())
        palette.setColor(QPalette::Base, RefusedBase(palette.color(QPalette::Base)));
    box->setPalette(palette);
    box->setToolTip(refusal);
    box->setAccessibleDescription(refusal);
}

QValidator *DigitsOnlyValidator(QLineEdit *box)
{
    auto *validator
        = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), box);
    box->setValidator(validator);
    return validator;
}
