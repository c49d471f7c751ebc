#pragma once

#include "record/UnitRecord.h"
#include "ui/EditorPrompts.h"
#include "ui/Unit1Ui.h"

#include <QList>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>

class ChangeTracker;
class FileWatch;
class TForm2;
struct ControlValues;
class QFileDialog;
class QUrl;

// The main editor window: the controls that show one unit record (laid out by Ui_TForm1), the
// "Unit" menu with Open and Write, and the icon preview that opens the icon picker.
class TForm1 : public QMainWindow, public Ui_TForm1
{
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // The picker that Image2Click shows and FormActivate fills; it reports picks back here.
    void setIconPicker(TForm2 *picker);

    // Loads the unit file and shows it; on failure reports it and changes nothing.
    bool loadFile(const QString &path);
    // Collects the controls and writes the record to the open unit file; on failure reports it.
    bool writeFile();

    bool hasUnsavedChanges() const;

    // OpenDialog1, made when first needed.
    QFileDialog *openDialog();

    // Shows a picture the picker stored; the record already holds its code.
    void showPickedIcon(int picture);

    using ChangesAnswer = ::ChangesAnswer;

    // The dialogs the window asks and tells through; tests put their own in their place.
    EditorPrompts prompts;

    // Handlers of the menu commands, the preview and the window's activation.
    void Open1Click();
    void Write1Click();
    void Image2Click();
    void FormActivate();

    QFileDialog *OpenDialog1 = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The prompts of the window's own dialogs and message boxes.
    EditorPrompts ownDialogs();
    // The change tracker, over the controls and the status bar.
    void trackChanges();
    void watchForEdits();

    void showValues(const ControlValues &values);
    // The preview's picture, and why it is greyed when the stored code names none.
    void showPreview(const QPixmap &picture, bool enabled);
    // Compares what the controls show with the file, and shows what differs, through the
    // change tracker: every edit of a control ends here.
    void showChanges();
    ControlValues collectValues() const;

    // Saves the collected record; a file changed on disk is written over only when the user
    // says so. False when the user cancelled.
    bool saveAskingAboutDiskChange();
    // Watches the open file, and its folder for a file renamed over it, from now on.
    void watchOpenFile();
    // Reloads an unchanged window when another program changed the file, or says so.
    void diskChanged();
    // Reloads the open file without a message box; says any failure in the status bar.
    void reloadFromDisk();

    // Runs one command; a failure is shown once and stops the command there.
    bool runCommand(const std::function<void()> &command);
    // Asks about unsaved changes; true when the caller may go on and drop them.
    bool maybeWriteChanges();

    // Opens a file dropped on the window as Open would, or says why the drop cannot be opened.
    void openDropped(const QList<QUrl> &urls);

    std::unique_ptr<ChangeTracker> changes;
    FileWatch *diskWatch = nullptr; // made with the first file opened
    int shownPicture = 0;           // the preview's picture
    TForm2 *iconPicker = nullptr;
    bool outerSizeFitted = false;
};
