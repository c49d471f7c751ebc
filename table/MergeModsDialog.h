#pragma once

// The choice of a merge: the base folder, the game as shipped, and the mods, folders or patch
// files, in the order given.

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;

struct ModsToMerge
{
    QString base;
    QStringList mods;
};

class MergeModsDialog : public QDialog
{
    Q_OBJECT

public:
    // Starts from the base given, the folder the table compares with or shows.
    MergeModsDialog(const QString &base, QWidget *parent = nullptr);

    ModsToMerge chosen() const;

    // The file dialogs, which tests replace; each gives an empty path when cancelled.
    std::function<QString(const QString &title)> askFolder;
    std::function<QString()> askPatch;

private:
    // The buttons beside the base and the list, in a grid, each wired to what it does.
    void layOut(QLabel *baseLabel, QLabel *modsLabel);
    void addMod(const QString &path);
    void moveMod(int by);
    void updateButtons();

    QLineEdit *base;
    QListWidget *mods;
    QDialogButtonBox *buttons;
};
