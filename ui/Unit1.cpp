#include "ui/Unit1.h"

#include "record/QuotedText.h"
#include "record/UnitFile.h"
#include "ui/ChangeTracker.h"
#include "ui/ClickableImage.h"
#include "ui/DesignFont.h"
#include "ui/EditorError.h"
#include "ui/FieldFacts.h"
#include "ui/FileWatch.h"
#include "ui/IconPictures.h"
#include "ui/RecordTransfer.h"
#include "ui/Unit2.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QTime>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

// The time of day as the status bar says it: "Written at 14:05:09".
QString clockTime()
{
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}

constexpr QSize OuterSize(697, 480);
constexpr QPoint ScreenPosition(203, 171);

// Client positions of the number boxes, in NumberBoxes order; all are 185 x 21.
constexpr std::array NumberBoxPositions{
    QPoint{24, 24},
    QPoint{24, 64},
    QPoint{24, 104},
    QPoint{24, 144},
    QPoint{224, 24},
    QPoint{224, 64},
    QPoint{224, 104},
    QPoint{24, 184},
    QPoint{24, 224},
    QPoint{24, 264},
    QPoint{416, 24},
};
static_assert(NumberBoxPositions.size() == NumberBoxCount, "a place for every box");
constexpr QSize NumberBoxSize(185, 21);
constexpr int CaptionHeight = 13;
constexpr int CaptionGap = 3; // between a box's caption and the box

constexpr QRect ComboBox1Rect(416, 64, 185, 21);
constexpr QRect ComboBox2Rect(416, 104, 185, 21);
constexpr QRect RadioGroup1Rect(24, 296, 185, 121);
constexpr QRect CheckListBox1Rect(224, 152, 177, 257);
constexpr QRect Panel1Rect(416, 152, 32, 24);
constexpr QRect Label1Rect(224, 136, 60, 13);
constexpr QRect Label2Rect(416, 48, 96, 13);
constexpr QRect Label3Rect(416, 88, 70, 13);
constexpr int ListEntryHeight = 13;
constexpr int VisibleListEntries = 8;

QLabel *makeLabel(const QString &text, const QRect &rect, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // The design's widths fit its own font; a wider substitute font must not clip the text.
    label->setGeometry(rect.x(),
                       rect.y(),
                       std::max(rect.width(), label->fontMetrics().horizontalAdvance(text)),
                       rect.height());
    label->setBuddy(buddy);
    buddy->setAccessibleName(text);
    return label;
}

// A drop-down list that keeps to its count of visible entries in every style. Styles that drop
// a list down as a menu (Fusion among them) show every entry at once and ignore the count; a
// list view popup keeps to it. The style sheet that asks for one is set when the list first
// drops down, so that it costs nothing at start-up.
class DropDownList : public QComboBox
{
public:
    using QComboBox::QComboBox;

    void showPopup() override
    {
        if (styleSheet().isEmpty())
            setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
        QComboBox::showPopup();
    }
};

template<typename Entries>
QComboBox *makeList(const char *name, const QRect &rect, const Entries &entries, QWidget *parent)
{
    auto *list = new DropDownList(parent);
    list->setObjectName(QLatin1String(name));
    list->setGeometry(rect);
    list->setMaxVisibleItems(VisibleListEntries);
    for (const char *entry : entries)
        list->addItem(QLatin1String(entry));
    list->setCurrentIndex(-1);
    return list;
}

void selectEntry(QComboBox *list, const std::optional<int> &entry, const QString &placeholder)
{
    list->setPlaceholderText(placeholder);
    list->setCurrentIndex(entry.value_or(-1));
}

std::optional<int> chosenEntry(int index)
{
    return index < 0 ? std::nullopt : std::optional<int>(index);
}

} // namespace

TForm1::TForm1(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Zarn Unit Editor"));
    setFont(designFont());
    resize(OuterSize);
    move(ScreenPosition);

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);
    createControls(client); // the number boxes, preview, movement, prerequisites, lists, captions
    // Shrinking the window never cuts a control off; the designed size stays the start size.
    client->setMinimumSize(client->childrenRect().bottomRight().x() + 1,
                           client->childrenRect().bottomRight().y() + 1);
    createStatusBar();
    trackChanges();
    // The designed size leaves no room under the lowest control, so the status bar adds its
    // own height rather than cover anything.
    resize(OuterSize + QSize(0, statusBar()->sizeHint().height()));
    createMenu();
    chainTabOrder();
    watchForEdits();

    prompts = ownDialogs();

    // Unit files dropped on the window open as with "Unit" > "Open".
    setAcceptDrops(true);

    LabeledEdit1->setFocus();
}

EditorPrompts TForm1::ownDialogs()
{
    return EditorPrompts{
        [this] { return runOpenDialog(); },
        [this](const QString &message) { showFailureBox(message); },
        [this](const QString &message) { showWarningBox(message); },
        [this](bool canWrite) { return askAboutChangesBox(canWrite); },
        [this](const QString &fileName) { return askAboutDiskChangeBox(fileName); },
    };
}

void TForm1::createControls(QWidget *client)
{
    createNumberBoxes(client);
    createPreview(client);
    createMovementGroup(client);
    createPrerequisites(client);
    createLists(client);
    createCaptions(client);
}

void TForm1::createNumberBoxes(QWidget *client)
{
    QLineEdit **members[] = {
        &LabeledEdit1,
        &LabeledEdit2,
        &LabeledEdit3,
        &LabeledEdit4,
        &LabeledEdit5,
        &LabeledEdit6,
        &LabeledEdit7,
        &LabeledEdit8,
        &LabeledEdit9,
        &LabeledEdit10,
        &LabeledEdit11,
    };
    static_assert(std::size(members) == NumberBoxCount, "a member for every box");
    // The boxes take digits only, typed or pasted; editing and clipboard keys work as usual.
    auto *digitsOnly
        = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    for (std::size_t i = 0; i < NumberBoxCount; ++i) {
        const NumberBox &field = NumberBoxes[i];
        auto *box = new QLineEdit(client);
        box->setObjectName(QLatin1String(field.name));
        box->setGeometry(QRect(NumberBoxPositions[i], NumberBoxSize));
        box->setValidator(digitsOnly);
        box->setToolTip(QStringLiteral("%1: a whole number from 0 to %2")
                            .arg(QLatin1String(field.caption))
                            .arg(field.maximum));
        const QRect captionRect(
            box->x(), box->y() - CaptionGap - CaptionHeight, NumberBoxSize.width(), CaptionHeight);
        QLabel *caption = makeLabel(QLatin1String(field.caption), captionRect, box, client);
        caption->setObjectName(QLatin1String(field.name) + QStringLiteral("Label"));
        boxCaptions.append(caption);
        *members[i] = box;
        numberBoxes.append(box);
    }
}

void TForm1::createPreview(QWidget *client)
{
    // A changed icon's mark: a ring in the highlight colour just outside the panel, where no
    // control stands. Made first, so that the panel and its picture lie over all but the ring.
    IconMark = new QFrame(client);
    IconMark->setObjectName(QStringLiteral("IconMark"));
    IconMark->setGeometry(Panel1Rect.adjusted(-2, -2, 2, 2));
    IconMark->setAutoFillBackground(true);
    IconMark->setBackgroundRole(QPalette::Highlight);
    IconMark->setAccessibleName(QStringLiteral("Icon changed")); // what it tells, when it shows
    IconMark->hide();
    Panel1 = new QFrame(client);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(Panel1Rect);
    Panel1->setFocusPolicy(Qt::NoFocus);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised); // shows where the icon goes
    Image2 = new ClickableImage(Panel1);
    Image2->makeAccessibleButton(); // before anything asks a screen reader's view of it
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(QRect(QPoint(0, 0), IconPictureSize));
    Image2->setAccessibleName(QStringLiteral("Icon"));
    Image2->setToolTip(QStringLiteral("Click to choose another icon"));
    Image2->setCursor(Qt::PointingHandCursor);
    connect(Image2, &ClickableImage::clicked, this, &TForm1::Image2Click);
}

void TForm1::createMovementGroup(QWidget *client)
{
    RadioGroup1 = new QGroupBox(QLatin1String(MovementList.caption), client);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setGeometry(RadioGroup1Rect);
    RadioGroup1->setAccessibleName(QLatin1String(MovementList.caption));
    movementButtons = new QButtonGroup(RadioGroup1);
    auto *column = new QVBoxLayout(RadioGroup1);
    column->setContentsMargins(8, 4, 8, 4);
    column->setSpacing(0);
    // The choices keep a font of their own, so that the title's bold, which marks a change,
    // does not reach them.
    QFont choiceFont = font();
    choiceFont.setBold(false);
    for (std::size_t i = 0; i < MovementChoices.size(); ++i) {
        auto *choice = new QRadioButton(QLatin1String(MovementChoices[i]), RadioGroup1);
        choice->setFont(choiceFont);
        choice->setObjectName(QStringLiteral("RadioGroup1Choice%1").arg(i));
        movementButtons->addButton(choice, int(i));
        column->addWidget(choice);
    }
}

void TForm1::createPrerequisites(QWidget *client)
{
    CheckListBox1 = new QListWidget(client);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    CheckListBox1->setGeometry(CheckListBox1Rect);
    CheckListBox1->setUniformItemSizes(true);
    for (const char *name : PrerequisiteNames) {
        auto *item = new QListWidgetItem(QLatin1String(name), CheckListBox1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setSizeHint(QSize(0, ListEntryHeight));
        item->setToolTip(PrerequisiteFacts(std::size_t(CheckListBox1->count() - 1)));
    }
}

void TForm1::createLists(QWidget *client)
{
    ComboBox1 = makeList("ComboBox1", ComboBox1Rect, CommandEntries, client);
    ComboBox2 = makeList("ComboBox2", ComboBox2Rect, ProjectileEntries, client);
}

void TForm1::createCaptions(QWidget *client)
{
    Label1 = makeLabel(QLatin1String(Prerequisites.caption), Label1Rect, CheckListBox1, client);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = makeLabel(QLatin1String(CommandList.caption), Label2Rect, ComboBox1, client);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = makeLabel(QLatin1String(ProjectileList.caption), Label3Rect, ComboBox2, client);
    Label3->setObjectName(QStringLiteral("Label3"));
}

void TForm1::createStatusBar()
{
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
}

void TForm1::trackChanges()
{
    changes = std::make_unique<ChangeTracker>(TrackedControls{this,
                                                              numberBoxes,
                                                              boxCaptions,
                                                              ComboBox1,
                                                              Label2,
                                                              ComboBox2,
                                                              Label3,
                                                              RadioGroup1,
                                                              CheckListBox1,
                                                              Panel1,
                                                              IconMark,
                                                              Image2,
                                                              statusBar()});
    showChanges();
}

TForm1::~TForm1() = default;

bool TForm1::hasUnsavedChanges() const
{
    return changes->hasUnsavedChanges();
}

void TForm1::createMenu()
{
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    Unit1 = MainMenu1->addMenu(QStringLiteral("Unit"));
    Unit1->setObjectName(QStringLiteral("Unit1"));
    Open1 = Unit1->addAction(QStringLiteral("Open"));
    Open1->setObjectName(QStringLiteral("Open1"));
    Write1 = Unit1->addAction(QStringLiteral("Write"));
    Write1->setObjectName(QStringLiteral("Write1"));
    connect(Open1, &QAction::triggered, this, &TForm1::Open1Click);
    connect(Write1, &QAction::triggered, this, &TForm1::Write1Click);
}

void TForm1::chainTabOrder()
{
    const QList<QWidget *> order = {
        LabeledEdit1,
        LabeledEdit2,
        LabeledEdit3,
        LabeledEdit4,
        LabeledEdit5,
        LabeledEdit6,
        LabeledEdit7,
        movementButtons->button(0),
        CheckListBox1,
        LabeledEdit8,
        LabeledEdit9,
        LabeledEdit10,
        LabeledEdit11,
        ComboBox1,
        ComboBox2,
    };
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    // The other choices follow the first, so that the group is one stop in the chain.
    for (int i = 1; i < int(MovementChoices.size()); ++i)
        QWidget::setTabOrder(movementButtons->button(i - 1), movementButtons->button(i));
    QWidget::setTabOrder(movementButtons->button(int(MovementChoices.size()) - 1), CheckListBox1);
}

void TForm1::watchForEdits()
{
    for (qsizetype i = 0; i < numberBoxes.size(); ++i) {
        connect(numberBoxes[i], &QLineEdit::textEdited, this, [this, i] {
            changes->checkBox(std::size_t(i));
            showChanges();
        });
    }
    connect(ComboBox1, &QComboBox::activated, this, &TForm1::showChanges);
    connect(ComboBox2, &QComboBox::activated, this, &TForm1::showChanges);
    connect(movementButtons, &QButtonGroup::idClicked, this, &TForm1::showChanges);
    connect(CheckListBox1, &QListWidget::itemChanged, this, &TForm1::showChanges);
}

QFileDialog *TForm1::openDialog()
{
    // Made on first use: a file dialog costs more to build than the rest of the window.
    if (!OpenDialog1) {
        OpenDialog1 = new QFileDialog(this, QStringLiteral("Open Unit file..."));
        OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
        OpenDialog1->setNameFilter(QStringLiteral("ZarnUnitFile(*.wsa)"));
        OpenDialog1->setFileMode(QFileDialog::AnyFile);
        OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    }
    return OpenDialog1;
}

void TForm1::setIconPicker(TForm2 *picker)
{
    iconPicker = picker;
    connect(picker, &TForm2::iconPicked, this, &TForm1::showPickedIcon);
}

void TForm1::showChanges()
{
    changes->show(collectValues());
}

bool TForm1::runCommand(const std::function<void()> &command)
{
    // Exceptions must not cross Qt's event loop: every command's failure ends here.
    try {
        command();
        return true;
    } catch (const BoxValueError &error) {
        QLineEdit *box = numberBoxes.at(error.box);
        box->setFocus(Qt::OtherFocusReason);
        box->selectAll();
        prompts.showWarning(error.message());
    } catch (const RecordError &error) {
        prompts.showFailure(error.message());
    } catch (const std::exception &error) {
        prompts.showFailure(QString::fromStdString(error.what()));
    }
    return false;
}

bool TForm1::loadFile(const QString &path)
{
    return runCommand([&] {
        LoadUnitFile(path);
        showValues(ShowRecord());
        const ControlValues shown = collectValues();
        changes->takeAsWritten(UnitRecord, shown);
        changes->show(shown);
        watchOpenFile();
    });
}

bool TForm1::writeFile()
{
    bool written = false;
    runCommand([&] {
        RequireOpenUnitFile();
        // Collected once: what is written is what the window then shows as written.
        const ControlValues values = collectValues();
        CollectRecord(values);
        if (!saveAskingAboutDiskChange())
            return;
        changes->takeAsWritten(UnitRecord, values, clockTime());
        changes->show(values);
        watchOpenFile();
        written = true;
    });
    return written;
}

bool TForm1::saveAskingAboutDiskChange()
{
    try {
        SaveUnitFile();
        return true;
    } catch (const UnitFileChangedError &) {
        // Asked outside the handler, so that a failure of the second try is reported whole.
    }
    if (!prompts.askAboutDiskChange(QFileInfo(UnitFileName).fileName()))
        return false;
    SaveUnitFile(DiskChange::WriteOver);
    return true;
}

void TForm1::watchOpenFile()
{
    if (!diskWatch) {
        diskWatch = new FileWatch(this);
        connect(diskWatch, &FileWatch::changed, this, &TForm1::diskChanged);
    }
    diskWatch->watch(UnitFileName);
}

void TForm1::diskChanged()
{
    if (!HasOpenUnitFile())
        return;
    watchOpenFile();
    const QString now = clockTime();
    switch (UnitFileDiskState()) {
    case DiskState::Unchanged: // this window's own write, or another file in the folder
        return;
    case DiskState::Gone:
        changes->sayOnDisk(QStringLiteral("Removed on disk at ") + now);
        return;
    case DiskState::Changed:
        break;
    }
    if (changes->hasUnsavedChanges()) {
        // Write asks before it writes over the change.
        changes->sayOnDisk(QStringLiteral("Changed on disk"));
        return;
    }
    reloadFromDisk();
}

void TForm1::reloadFromDisk()
{
    const QString now = clockTime();
    try {
        LoadUnitFile(UnitFileName);
        showValues(ShowRecord());
    } catch (const RecordError &error) {
        // Another program may be half way through writing it; the next change tries again.
        changes->sayOnDisk(
            QStringLiteral("Changed on disk at %1, not reloaded: %2").arg(now, error.message()));
        return;
    }
    const ControlValues shown = collectValues();
    changes->takeAsWritten(UnitRecord, shown);
    changes->sayOnDisk(QStringLiteral("Reloaded: changed on disk at ") + now);
    changes->show(shown);
}

void TForm1::Open1Click()
{
    if (!maybeWriteChanges())
        return;
    const QString path = prompts.chooseUnitFile();
    if (path.isEmpty())
        return; // cancelled: the window stays exactly as it was
    loadFile(path);
}

void TForm1::Write1Click()
{
    writeFile();
}

void TForm1::Image2Click()
{
    if (!iconPicker || !Image2->isEnabled())
        return;
    runCommand([this] { iconPicker->showPicker(shownPicture); });
}

void TForm1::FormActivate()
{
    if (!iconPicker)
        return;
    runCommand([this] { iconPicker->mainWindowActivated(); });
}

void TForm1::showPickedIcon(int picture)
{
    runCommand([&] {
        Image2->setPixmap(QPixmap::fromImage(LoadIconPicture(picture)));
        shownPicture = picture;
        showChanges();
    });
}

void TForm1::showValues(const ControlValues &values)
{
    // Load the picture first: it is the one step that could fail, and then nothing has changed.
    const QPixmap preview = QPixmap::fromImage(LoadIconPicture(values.previewPicture));

    for (std::size_t i = 0; i < NumberBoxCount; ++i)
        numberBoxes[i]->setText(values.boxTexts[i]);
    selectEntry(ComboBox1, values.commandEntry, values.commandPlaceholder);
    selectEntry(ComboBox2, values.projectileEntry, values.projectilePlaceholder);

    if (values.movementChoice) {
        movementButtons->button(*values.movementChoice)->setChecked(true);
    } else if (QAbstractButton *checked = movementButtons->checkedButton()) {
        // An exclusive group never unchecks its last button by itself.
        movementButtons->setExclusive(false);
        checked->setChecked(false);
        movementButtons->setExclusive(true);
    }

    {
        const QSignalBlocker noEditSignals(CheckListBox1);
        for (int i = 0; i < CheckListBox1->count(); ++i)
            CheckListBox1->item(i)->setCheckState(
                values.prerequisites[std::size_t(i)] ? Qt::Checked : Qt::Unchecked);
    }

    showPreview(preview, values.previewEnabled);
    shownPicture = values.previewPicture;
    for (std::size_t i = 0; i < NumberBoxCount; ++i)
        changes->checkBox(i); // what the record holds is always in range
}

void TForm1::showPreview(const QPixmap &picture, bool enabled)
{
    Image2->setPixmap(picture);
    Image2->setEnabled(enabled);
    const std::uint16_t code = GetRecordWord(Field::IconCode.offset);
    const QString why
        = QStringLiteral("The stored icon code %1 (0x%2) names no picture, so the picker does "
                         "not open for it.")
              .arg(code)
              .arg(QString::number(code, 16).toUpper().rightJustified(4, QLatin1Char('0')));
    Image2->setToolTip(
        enabled ? QStringLiteral("Click to choose another icon")
                : why
                      + QStringLiteral(" Store a picture with zarn-unit set FILE Icon=N, N from 1 "
                                       "to 48, for example: zarn-unit set \"%1\" Icon=1")
                            .arg(QDir::toNativeSeparators(UnitFileName)));
    // Said to a screen reader too, which does not read a greyed button's tooltip.
    Image2->setAccessibleDescription(enabled ? QString() : why);
}

ControlValues TForm1::collectValues() const
{
    ControlValues values;
    for (std::size_t i = 0; i < NumberBoxCount; ++i)
        values.boxTexts[i] = numberBoxes[i]->text();
    values.commandEntry = chosenEntry(ComboBox1->currentIndex());
    values.projectileEntry = chosenEntry(ComboBox2->currentIndex());
    values.movementChoice = chosenEntry(movementButtons->checkedId());
    values.previewPicture = shownPicture;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        values.prerequisites[std::size_t(i)] = CheckListBox1->item(i)->checkState() == Qt::Checked;
    return values;
}

bool TForm1::maybeWriteChanges()
{
    if (!changes->hasUnsavedChanges())
        return true;
    switch (prompts.askAboutChanges(HasOpenUnitFile())) {
    case ChangesAnswer::Write:
        return writeFile();
    case ChangesAnswer::Discard:
        return true;
    case ChangesAnswer::Cancel:
        break;
    }
    return false;
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (!maybeWriteChanges()) {
        event->ignore();
        return;
    }
    if (iconPicker)
        iconPicker->hide();
    event->accept();
}

void TForm1::dragEnterEvent(QDragEnterEvent *event)
{
    // Files are taken, and the cursor says so; what cannot be opened is said on the drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    // After the drop has ended, so that a question or a message does not hold it up.
    QMetaObject::invokeMethod(
        this, [this, urls] { openDropped(urls); }, Qt::QueuedConnection);
}

void TForm1::openDropped(const QList<QUrl> &urls)
{
    QString refusal;
    if (urls.size() != 1) {
        refusal = QStringLiteral("Drop one unit file at a time; %1 were dropped.").arg(urls.size());
    } else if (!urls.first().isLocalFile()) {
        refusal = CannotMessage(QStringLiteral("open"),
                                urls.first().toDisplayString(),
                                QStringLiteral("Only files on this computer can be opened"));
    } else if (QFileInfo(urls.first().toLocalFile()).isDir()) {
        refusal = CannotMessage(QStringLiteral("open"),
                                urls.first().toLocalFile(),
                                QStringLiteral("Is a folder, not a unit file"));
    }
    if (!refusal.isEmpty()) {
        prompts.showFailure(refusal);
        return;
    }
    if (maybeWriteChanges())
        loadFile(urls.first().toLocalFile());
}

void TForm1::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        fitOuterSize();
        FormActivate();
    }
    QMainWindow::changeEvent(event);
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    fitOuterSize();
}

void TForm1::fitOuterSize()
{
    // The design gives the outer size, frame included. A window manager adds its frame some time
    // after the window is shown, so this is tried again on activation until a frame is known.
    if (outerSizeFitted)
        return;
    const QSize frame = frameGeometry().size() - geometry().size();
    if (frame.isNull())
        return;
    outerSizeFitted = true;
    resize(OuterSize - frame + QSize(0, statusBar()->sizeHint().height()));
}

QString TForm1::runOpenDialog()
{
    QFileDialog *dialog = openDialog();
    const int answer = dialog->exec();
    // A completion list still open when Return accepted the dialog would stay over this window
    // and take the next key press.
    for (QCompleter *completer : dialog->findChildren<QCompleter *>()) {
        if (completer->popup())
            completer->popup()->hide();
    }
    if (answer != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return QString();
    const QString path = dialog->selectedFiles().constFirst();
    // Offer the same file again next time.
    dialog->selectFile(path);
    return path;
}

bool TForm1::askAboutDiskChangeBox(const QString &fileName)
{
    QMessageBox box(QMessageBox::Warning,
                    QCoreApplication::applicationName(),
                    QStringLiteral("\"%1\" has changed on disk since it was opened. Write over it?")
                        .arg(fileName),
                    QMessageBox::NoButton,
                    this);
    QPushButton *write = box.addButton(QStringLiteral("Write"), QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    // Another program's work is at stake: only a deliberate choice writes over it.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == write;
}

void TForm1::showFailureBox(const QString &message)
{
    // Said on standard error too, on one line, for whoever started the editor from a terminal
    // or a script, where no one may see the box.
    QString line = message;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fprintf(
        stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(line));
    std::fflush(stderr);
    QMessageBox::critical(this, QCoreApplication::applicationName(), message);
}

void TForm1::showWarningBox(const QString &message)
{
    QMessageBox::warning(this, QCoreApplication::applicationName(), message);
}

TForm1::ChangesAnswer TForm1::askAboutChangesBox(bool canWrite)
{
    QMessageBox box(QMessageBox::Warning,
                    QCoreApplication::applicationName(),
                    canWrite ? QStringLiteral("The unit has changes that are not written yet.\n"
                                              "Write them to \"%1\"?")
                                   .arg(QDir::toNativeSeparators(UnitFileName))
                             : QStringLiteral("The unit has changes, but no unit file is open "
                                              "to write them to.\nDiscard the changes?"),
                    QMessageBox::NoButton,
                    this);
    QPushButton *write
        = canWrite ? box.addButton(QStringLiteral("Write"), QMessageBox::AcceptRole) : nullptr;
    QPushButton *discard = box.addButton(QMessageBox::Discard);
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(write ? write : cancel);
    box.setEscapeButton(cancel);
    box.exec();
    if (write && box.clickedButton() == write)
        return ChangesAnswer::Write;
    if (box.clickedButton() == discard)
        return ChangesAnswer::Discard;
    return ChangesAnswer::Cancel;
}
