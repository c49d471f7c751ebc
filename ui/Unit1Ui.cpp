#include "ui/Unit1Ui.h"

#include "record/PrerequisiteFlags.h"
#include "record/UnitFields.h"
#include "ui/DesignFont.h"
#include "ui/FieldFacts.h"
#include "ui/RecordTransfer.h"
#include "widgets/ClickableImage.h"
#include "widgets/FieldMarks.h"
#include "widgets/IconPictures.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <iterator>

namespace {

constexpr QSize OuterSize(697, 480);
constexpr QPoint EditorPosition(203, 171);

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
// The captions that name a control beside the boxes' own: object name, rectangle, text, and
// the control they name, which takes the text as its name for screen readers.
struct CaptionPlace
{
    const char *name;
    QRect rect;
    const char *text;
    const char *buddy;
};
constexpr CaptionPlace CaptionPlaces[] = {
    {"Label1", QRect(224, 136, 60, 13), Prerequisites.caption, "CheckListBox1"},
    {"Label2", QRect(416, 48, 96, 13), CommandList.caption, "ComboBox1"},
    {"Label3", QRect(416, 88, 70, 13), ProjectileList.caption, "ComboBox2"},
};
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

void Ui_TForm1::setupUi(QMainWindow *form)
{
    form->setObjectName(QStringLiteral("Form1"));
    form->setWindowTitle(QStringLiteral("Zarn Unit Editor"));
    form->setFont(designFont());
    form->resize(OuterSize);
    form->move(EditorPosition);

    auto *client = new QWidget(form);
    client->setObjectName(QStringLiteral("client"));
    form->setCentralWidget(client);
    createControls(client); // the number boxes, preview, movement, prerequisites, lists, captions
    // Shrinking the window never cuts a control off; the designed size stays the start size.
    client->setMinimumSize(client->childrenRect().bottomRight().x() + 1,
                           client->childrenRect().bottomRight().y() + 1);
    createStatusBar(form);
    // The designed size leaves no room under the lowest control, so the status bar adds its
    // own height rather than cover anything.
    form->resize(OuterSize + QSize(0, form->statusBar()->sizeHint().height()));
    createMenu(form);
    chainTabOrder();
}

void Ui_TForm1::createControls(QWidget *client)
{
    createNumberBoxes(client);
    createPreview(client);
    createMovementGroup(client);
    createPrerequisites(client);
    createLists(client);
    createCaptions(client);
}

void Ui_TForm1::createNumberBoxes(QWidget *client)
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
    for (std::size_t i = 0; i < NumberBoxCount; ++i) {
        const NumberBox &field = NumberBoxes[i];
        auto *box = new QLineEdit(client);
        box->setObjectName(QLatin1String(field.name));
        box->setGeometry(QRect(NumberBoxPositions[i], NumberBoxSize));
        // Digits only, typed or pasted; editing and clipboard keys work as usual.
        DigitsOnlyValidator(box);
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

void Ui_TForm1::createPreview(QWidget *client)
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
}

void Ui_TForm1::createMovementGroup(QWidget *client)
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
    QFont choiceFont = client->font();
    choiceFont.setBold(false);
    for (std::size_t i = 0; i < MovementChoices.size(); ++i) {
        auto *choice = new QRadioButton(QLatin1String(MovementChoices[i]), RadioGroup1);
        choice->setFont(choiceFont);
        choice->setObjectName(QStringLiteral("RadioGroup1Choice%1").arg(i));
        movementButtons->addButton(choice, int(i));
        column->addWidget(choice);
    }
}

void Ui_TForm1::createPrerequisites(QWidget *client)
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

void Ui_TForm1::createLists(QWidget *client)
{
    ComboBox1 = makeList("ComboBox1", ComboBox1Rect, CommandEntries, client);
    ComboBox2 = makeList("ComboBox2", ComboBox2Rect, ProjectileEntries, client);
}

void Ui_TForm1::createCaptions(QWidget *client)
{
    QLabel **members[] = {&Label1, &Label2, &Label3};
    static_assert(std::size(members) == std::size(CaptionPlaces), "a member for every caption");
    for (std::size_t i = 0; i < std::size(CaptionPlaces); ++i) {
        const CaptionPlace &place = CaptionPlaces[i];
        auto *buddy = client->findChild<QWidget *>(QLatin1String(place.buddy));
        *members[i] = makeLabel(QLatin1String(place.text), place.rect, buddy, client);
        (*members[i])->setObjectName(QLatin1String(place.name));
    }
}

void Ui_TForm1::createStatusBar(QMainWindow *form)
{
    form->statusBar()->setObjectName(QStringLiteral("StatusBar"));
}

void Ui_TForm1::createMenu(QMainWindow *form)
{
    MainMenu1 = form->menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    Unit1 = MainMenu1->addMenu(QStringLiteral("Unit"));
    Unit1->setObjectName(QStringLiteral("Unit1"));
    Open1 = Unit1->addAction(QStringLiteral("Open"));
    Open1->setObjectName(QStringLiteral("Open1"));
    Write1 = Unit1->addAction(QStringLiteral("Write"));
    Write1->setObjectName(QStringLiteral("Write1"));
}

void Ui_TForm1::chainTabOrder()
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

bool Ui_TForm1::fitOuterSize(QMainWindow *form)
{
    // The design gives the outer size, frame included. A window manager adds its frame some time
    // after the window is shown, so the caller tries again on activation until a frame is known.
    const QSize frame = form->frameGeometry().size() - form->geometry().size();
    if (frame.isNull())
        return false;
    form->resize(OuterSize - frame + QSize(0, form->statusBar()->sizeHint().height()));
    return true;
}

void Ui_TForm1::showControlValues(const ControlValues &values)
{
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
}

ControlValues Ui_TForm1::controlValues() const
{
    ControlValues values;
    for (std::size_t i = 0; i < NumberBoxCount; ++i)
        values.boxTexts[i] = numberBoxes[i]->text();
    values.commandEntry = chosenEntry(ComboBox1->currentIndex());
    values.projectileEntry = chosenEntry(ComboBox2->currentIndex());
    values.movementChoice = chosenEntry(movementButtons->checkedId());
    for (int i = 0; i < CheckListBox1->count(); ++i)
        values.prerequisites[std::size_t(i)] = CheckListBox1->item(i)->checkState() == Qt::Checked;
    return values;
}
