#pragma once

// How a text box shows the rule of its field, the same in both programs: digits alone, and a
// text its field refuses tinted red with the refusal's sentence.

#include <QString>

class QColor;
class QLineEdit;
class QValidator;

// The red of a text its field refuses: the box's own background, tinted, so that the text
// stays readable.
QColor RefusedBase(const QColor &base);

// Shows in the box whether its field takes its text: tinted and with the sentence as tooltip
// and for a screen reader when refusal is not empty; the parent's colours again when it is.
void ShowRefusal(QLineEdit *box, const QString &refusal);

// Takes decimal digits alone, as the number boxes do; owned by the box.
QValidator *DigitsOnlyValidator(QLineEdit *box);
