#pragma once

// The tints of the table's cells, one meaning each, apart from the selection's and the changed
// cells' blue, and light enough for the text on them.

#include <QColor>

// A cell that differs from its reference: amber.
inline QColor ReferenceTint()
{
    return QColor(255, 170, 0, 96);
}

// A conflict a merge left open: red, apart from the reference's amber.
inline QColor ConflictTint()
{
    return QColor(230, 30, 60, 110);
}
