#include "table/MergeModsDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton *namedButton(const QString &text, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

MergeModsDialog::MergeModsDialog(const QString &start, QWidget *parent)
    : QDialog(parent)
    , base(new QLineEdit(QDir::toNativeSeparators(start), this))
    , mods(new QListWidget(this))
    , buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName(QStringLiteral("MergeMods"));
    setWindowTitle(QStringLiteral("Merge Mods"));
    askFolder = [this](const QString &title) {
        return QFileDialog::getExistingDirectory(this, title);
    };
    askPatch = [this] {
        return QFileDialog::getOpenFileName(
            this,
            QStringLiteral("Add a Mod as a Patch"),
            QString(),
            QStringLiteral("Zarn unit patches (*.zup);;All files (*)"));
    };
    base->setObjectName(QStringLiteral("Base"));
    base->setAccessibleName(QStringLiteral("Base, the game as shipped"));
    mods->setObjectName(QStringLiteral("Mods"));
    mods->setAccessibleName(QStringLiteral("Mods, in order"));
    auto *baseLabel = new QLabel(QStringLiteral("&Base, the game as shipped:"), this);
    baseLabel->setBuddy(base);
    auto *modsLabel = new QLabel(QStringLiteral("&Mods, folders or patches, in order:"), this);
    modsLabel->setBuddy(mods);
    layOut(baseLabel, modsLabel);
    connect(base, &QLineEdit::textChanged, this, &MergeModsDialog::updateButtons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    updateButtons();
}

void MergeModsDialog::layOut(QLabel *baseLabel, QLabel *modsLabel)
{
    QPushButton *browse = namedButton(QStringLiteral("B&rowse…"), "BrowseBase", this);
    QPushButton *addFolder = namedButton(QStringLiteral("Add &Folder…"), "AddModFolder", this);
    QPushButton *addPatch = namedButton(QStringLiteral("Add &Patch…"), "AddModPatch", this);
    QPushButton *remove = namedButton(QStringLiteral("R&emove"), "RemoveMod", this);
    QPushButton *up = namedButton(QStringLiteral("Move &Up"), "MoveModUp", this);
    QPushButton *down = namedButton(QStringLiteral("Move &Down"), "MoveModDown", this);

    auto *grid = new QGridLayout;
    grid->addWidget(baseLabel, 0, 0, 1, 2);
    grid->addWidget(base, 1, 0);
    grid->addWidget(browse, 1, 1);
    grid->addWidget(modsLabel, 2, 0, 1, 2);
    grid->addWidget(mods, 3, 0, 5, 1);
    grid->addWidget(addFolder, 3, 1);
    grid->addWidget(addPatch, 4, 1);
    grid->addWidget(remove, 5, 1);
    grid->addWidget(up, 6, 1);
    grid->addWidget(down, 7, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    connect(browse, &QPushButton::clicked, this, [this] {
        if (const QString folder = askFolder(QStringLiteral("Base Folder, the Game as Shipped"));
            !folder.isEmpty())
            base->setText(QDir::toNativeSeparators(folder));
    });
    connect(addFolder, &QPushButton::clicked, this, [this] {
        addMod(askFolder(QStringLiteral("Add a Mod Folder")));
    });
    connect(addPatch, &QPushButton::clicked, this, [this] { addMod(askPatch()); });
    connect(remove, &QPushButton::clicked, this, [this] {
        delete mods->currentItem();
        updateButtons();
    });
    connect(up, &QPushButton::clicked, this, [this] { moveMod(-1); });
    connect(down, &QPushButton::clicked, this, [this] { moveMod(1); });
}

ModsToMerge MergeModsDialog::chosen() const
{
    ModsToMerge chosen{QDir::fromNativeSeparators(base->text()), {}};
    for (int i = 0; i < mods->count(); ++i)
        chosen.mods << mods->item(i)->data(Qt::UserRole).toString();
    return chosen;
}

void MergeModsDialog::addMod(const QString &path)
{
    if (path.isEmpty())
        return;
    auto *item = new QListWidgetItem(QDir::toNativeSeparators(path), mods);
    item->setData(Qt::UserRole, path);
    mods->setCurrentItem(item);
    updateButtons();
}

void MergeModsDialog::moveMod(int by)
{
    const int from = mods->currentRow();
    const int to = from + by;
    if (from < 0 || to < 0 || to >= mods->count())
        return;
    QListWidgetItem *item = mods->takeItem(from);
    mods->insertItem(to, item);
    mods->setCurrentItem(item);
}

void MergeModsDialog::updateButtons()
{
    buttons->button(QDialogButtonBox::Ok)
        ->setEnabled(!base->text().trimmed().isEmpty() && mods->count() > 0);
}
