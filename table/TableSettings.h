#pragma once

// Where the table keeps what it keeps between runs (its column layout, its computed columns,
// the columns charted): the user's own settings of the table,
// ~/.config/Zarn/ZarnUnitTable.conf on Linux.

#include <QSettings>

class TableSettings : public QSettings
{
public:
    TableSettings()
        : QSettings(QStringLiteral("Zarn"), QStringLiteral("ZarnUnitTable"))
    {
    }
};
