#pragma once

// The main window's layout, held as Qt Designer's generated classes hold one: every control of
// the design under its design name, built by setupUi() from the tables in Unit1Ui.cpp (each
// control's object name, rectangle, caption and the control a caption names). TForm1 is one
// and adds the commands, so that its members and findChild by object name reach the controls.

#include <QList>

struct ControlValues;
class ClickableImage;
class QAction;
class QButtonGroup;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMainWindow;
class QMenu;
class QMenuBar;
class QWidget;

class Ui_TForm1
{
public:
    QMenuBar *MainMenu1;
    QMenu *Unit1;
    QAction *Open1;
    QAction *Write1;

    QLineEdit *LabeledEdit1;
    QLineEdit *LabeledEdit2;
    QLineEdit *LabeledEdit3;
    QLineEdit *LabeledEdit4;
    QLineEdit *LabeledEdit5;
    QLineEdit *LabeledEdit6;
    QLineEdit *LabeledEdit7;
    QLineEdit *LabeledEdit8;
    QLineEdit *LabeledEdit9;
    QLineEdit *LabeledEdit10;
    QLineEdit *LabeledEdit11;
    QComboBox *ComboBox1;
    QComboBox *ComboBox2;
    QGroupBox *RadioGroup1;
    QListWidget *CheckListBox1;
    QFrame *Panel1;
    QFrame *IconMark; // the ring around Panel1 that marks a changed icon
    ClickableImage *Image2;
    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;

    QList<QLineEdit *> numberBoxes; // in the order of NumberBoxes
    QList<QLabel *> boxCaptions;    // likewise
    QButtonGroup *movementButtons;

    // Builds the design on form: its title, font, size and place, the controls, the status bar,
    // the "Unit" menu and the order Tab moves in.
    void setupUi(QMainWindow *form);
    // Gives form the design's outer size, frame included, once the window manager's frame is
    // known; false while it is not.
    bool fitOuterSize(QMainWindow *form);

    // The controls' values: the boxes' texts, the lists' and the movement's entries and the
    // prerequisites' marks; the icon is the window's, which shows a picture.
    void showControlValues(const ControlValues &values);
    ControlValues controlValues() const;

private:
    void createControls(QWidget *client);
    void createNumberBoxes(QWidget *client);
    void createPreview(QWidget *client);
    void createMovementGroup(QWidget *client);
    void createPrerequisites(QWidget *client);
    void createLists(QWidget *client);
    void createCaptions(QWidget *client);
    void createStatusBar(QMainWindow *form);
    void createMenu(QMainWindow *form);
    // The order Tab moves in: the boxes, the movement choices, the check list, the lists.
    void chainTabOrder();
};
