#pragma once

// A test program's own settings, empty at its start and gone at its end: what a table window
// keeps between runs (its column layout, computed columns, the columns charted) neither comes
// from the user's own settings nor meets another test program's running beside it.

#include <QSettings>
#include <QTemporaryDir>

inline void UsePrivateSettings()
{
    static QTemporaryDir folder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
    QSettings(QStringLiteral("Zarn"), QStringLiteral("ZarnUnitTable")).clear();
}
