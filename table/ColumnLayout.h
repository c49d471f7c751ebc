#pragma once

// Which columns the table shows and in what order: "View" › "Columns" and the header's context
// menu hide and show them, a caption dragged moves its column, and the layout is kept between
// runs by the columns' captions, so that a column added to the table one day shifts nothing.
// The file names stay first and shown.

#include <QObject>

class QHeaderView;
class QMenu;
class QTableView;

class ColumnLayout : public QObject
{
    Q_OBJECT

public:
    // Builds the menu of the view's columns and puts back the layout last kept.
    ColumnLayout(QTableView &view, QObject *parent);

    QMenu *menu() const { return columns; }

private:
    QString caption(int column) const;
    void restore();
    void keep() const;

    QTableView &view;
    QHeaderView &header;
    QMenu *columns;
    bool restoring = false;
};
