#pragma once

#include <QFont>

// The windows' font: "MS Sans Serif", 8 points, or the default family at that size where the
// machine has no such family.
QFont designFont();
