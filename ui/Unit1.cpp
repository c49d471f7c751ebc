#include "ui/Unit1.h"

#include "record/DiskNote.h"
#include "record/FileWatch.h"
#include "record/QuotedText.h"
#include "record/StagedCopy.h"
#include "record/UnitFile.h"
#include "ui/ChangeTracker.h"
#include "ui/EditorDialogs.h"
#include "ui/FieldFacts.h"
#include "ui/RecordTransfer.h"
#include "ui/Unit2.h"
#include "widgets/ClickableImage.h"
#include "widgets/IconPictures.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QTime>
#include <QUrl>

TForm1::TForm1(QWidget *parent)
    : QMainWindow(parent)
{
    setupUi(this);
    trackChanges();
    connect(Image2, &ClickableImage::clicked, this, &TForm1::Image2Click);
    connect(Open1, &QAction::triggered, this, &TForm1::Open1Click);
    connect(Write1, &QAction::triggered, this, &TForm1::Write1Click);
    watchForEdits();

    prompts = ownDialogs();

    // Unit files dropped on the window open as with "Unit" > "Open".
    setAcceptDrops(true);

    LabeledEdit1->setFocus();
}

EditorPrompts TForm1::ownDialogs()
{
    return EditorPrompts{
        [this] { return RunOpenDialog(openDialog()); },
        [this](const QString &message) { ShowFailureBox(this, message); },
        [this](const QString &message) { ShowWarningBox(this, message); },
        [this](const QString &message) { ShowNoticeBox(this, message); },
        [this] { return AskAboutChangesBox(this, UnitFileName); },
        [this](const QString &fileName) { return AskAboutDiskChangeBox(this, fileName); },
    };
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
        // What a save cut off left: an unfinished copy goes without a word, a complete one,
        // which may hold newer bytes of the unit, is named.
        if (const QString copies = LeftoverCopiesNotice({path}); !copies.isEmpty())
            prompts.showNotice(copies);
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
        changes->takeAsWritten(UnitRecord, values, ClockTime());
        changes->show(values);
        watchOpenFile();
        written = true;
    });
    return written;
}

bool TForm1::saveAskingAboutDiskChange()
{
    // Written over: only the file as the user was asked about it. A file changed again after
    // the answer is asked about again.
    AgreedBytes agreed;
    for (;;) {
        try {
            SaveUnitFile(agreed);
            return true;
        } catch (const UnitFileChangedError &) {
            // Asked outside the handler, so that a failure of the next try is reported whole.
        }
        UnitFileState seen = UnitFileOnDisk;
        QByteArray found;
        if (CompareWithDisk(UnitFileName, seen, UnitFileTail, &found) != DiskState::Changed
            || found == agreed) {
            SaveUnitFile(agreed); // no longer changed, or a refusal that is no race: said whole
            return true;
        }
        if (!prompts.askAboutDiskChange(QFileInfo(UnitFileName).fileName()))
            return false;
        agreed = found;
    }
}

void TForm1::watchOpenFile()
{
    if (!diskWatch) {
        diskWatch = new FileWatch(this);
        connect(diskWatch, &FileWatch::changed, this, &TForm1::diskChanged);
    }
    diskWatch->watch(QFileInfo(UnitFileName).absolutePath(), {UnitFileName});
}

void TForm1::diskChanged()
{
    if (!HasOpenUnitFile())
        return;
    watchOpenFile();
    switch (UnitFileDiskState()) {
    case DiskState::Unchanged: // this window's own write, or another file in the folder
        return;
    case DiskState::Gone:
        changes->sayOnDisk(DiskNote::seen(DiskNote::Kind::Removed).text());
        return;
    case DiskState::Changed:
        break;
    }
    if (changes->hasUnsavedChanges()) {
        // Write asks before it writes over the change.
        changes->sayOnDisk(DiskNote::seen(DiskNote::Kind::EditsKept).text());
        return;
    }
    reloadFromDisk();
}

void TForm1::reloadFromDisk()
{
    try {
        LoadUnitFile(UnitFileName);
        showValues(ShowRecord());
    } catch (const RecordError &error) {
        // Another program may be half way through writing it; the next change tries again.
        changes->sayOnDisk(DiskNote::seen(DiskNote::Kind::NotReloaded, error.message()).text());
        return;
    }
    const ControlValues shown = collectValues();
    changes->takeAsWritten(UnitRecord, shown);
    changes->sayOnDisk(DiskNote::seen(DiskNote::Kind::Reloaded).text());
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

    showControlValues(values);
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
                            .arg(ShownPath(UnitFileName)));
    // Said to a screen reader too, which does not read a greyed button's tooltip.
    Image2->setAccessibleDescription(enabled ? QString() : why);
}

ControlValues TForm1::collectValues() const
{
    ControlValues values = controlValues();
    values.previewPicture = shownPicture; // the picker stores the icon; the window shows it
    return values;
}

bool TForm1::maybeWriteChanges()
{
    return MaybeWriteChanges(
        changes->hasUnsavedChanges(), prompts.askAboutChanges, [this] { return writeFile(); });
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
                                QStringLiteral("Is a folder; a folder of units opens in Zarn "
                                               "Unit Table"));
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
        outerSizeFitted = outerSizeFitted || Ui_TForm1::fitOuterSize(this);
        FormActivate();
    }
    QMainWindow::changeEvent(event);
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    outerSizeFitted = outerSizeFitted || Ui_TForm1::fitOuterSize(this);
}
