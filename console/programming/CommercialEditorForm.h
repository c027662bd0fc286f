#pragma once

// The advertisement clip editor: monochrome pictures placed on an enlarged picture of the device's 132 x 64
// display, each with up to four timed movements, kept as a folder of files ("Process" k ".xml" and
// "Picture" k ".BMP") and sent to the device as clip pictures ("@AO") and processes ("@AP").

#include "SpriteObjectProcess.h"

#include <QImage>
#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QToolButton;
class TPlayListForm;
class TQX210;

extern QString rstrClipPictureTooLarge;

namespace console {

// The display and its enlargement on the screen.
inline constexpr int ClipDisplayWidth = 132, ClipDisplayHeight = 64, ClipScale = 4;
// The picture an item shows: 4 screen pixels per picture pixel, black only where the picture's colour is 0
// (as the picture is sent), white elsewhere.
QImage ClipItemPicture(const QImage &Source);
// The end-position marker's picture: every colour ORed with grey A0A0A0.
QImage ClipMarkerPicture(const QImage &Item);
// Where a dragged control goes: (mouse - offset) div 4 x 4, one display pixel a step.
int ClipSnap(int Mouse, int Offset);

} // namespace console

class TCommercialEditorForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TCommercialEditorForm(QWidget *Parent = nullptr);
    ~TCommercialEditorForm() override;

    void SetLink(TQX210 *Link) { FLink = Link; }
    // The play-list window the tool bar shows (not owned).
    void SetPlayList(TPlayListForm *PlayList) { FPlayList = PlayList; }

    QWidget *MainPanel;
    QFrame *ScreenShape, *SelectShape, *SelectGhostShape;
    QComboBox *ProcessNoCB;
    QLineEdit *StartEd, *StopEd, *RepeatEd, *PauseEd, *MoveFromEd, *MoveToEd, *StepEd, *AtribEd, *LayerEd;
    QSpinBox *ClipNoEd;
    QListWidget *ItemsListView;
    QToolButton *LoadBT, *SaveBT, *ToolButton1, *ToolButton2, *ToolButton3, *ToolButton4, *ToolButton5,
        *PlayListBT;
    QAction *InsertImage;

    // The handlers of the tool bar and of the edits.
    void InsertImageExecute();
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton4Click();
    void ToolButton5Click();
    void SaveBTClick();
    void LoadBTClick();
    void PlayListBTClick();
    void ItemsListViewClick();
    void ProcessNoCBChange();
    void ProcessDataChange();

    // Adds a picture item from a file; false when nothing was added (stores full, a picture over 132 x 64,
    // a file no picture).
    bool AddPicture(const QString &FileName);
    // Adds a text item; a text empty after trimming adds nothing.
    bool AddText(const QString &Text);
    void ClearProject();
    void SaveProject(const QString &Folder) const;
    void LoadProject(const QString &Folder);

    // The process of slot Slot (0 .. 39), or nullptr.
    TSpriteObjectProcess *Process(int Slot) const { return FProcesses[Slot].get(); }
    TSpriteObjectProcess *Selected() const { return FSelected; }
    // Whether the control is one of the picture items (not a marker or a text).
    bool IsPictureItem(const QWidget *Control) const;
    // One drag step of a held control with the mouse at Pos (window client coordinates).
    void DragTo(QWidget *Control, const QPoint &Pos);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void SelectItem(const TSpriteObjectProcess &Process);
    void ShowProcess(bool Move);
    void StoreProcess(bool Values);
    TClipProcess &Chosen(TSpriteObjectProcess &Process) const;
    TSpriteObjectProcess *ProcessOf(const QWidget *Control) const;
    int FreeSlot(const std::array<QLabel *, 20> &Store) const;
    QLabel *NewControl(const QPoint &At);
    void RunOnLink(const std::function<void()> &Body);

    TQX210 *FLink = nullptr;
    TPlayListForm *FPlayList = nullptr;
    std::array<QLabel *, 20> FPictures{};
    std::array<QImage, 20> FSources{};
    std::array<QLabel *, 20> FTexts{};
    std::array<std::unique_ptr<TSpriteObjectProcess>, 40> FProcesses{};
    TSpriteObjectProcess *FSelected = nullptr;
    int FDragX = 0, FDragY = 0;
    bool FFilling = false;
};
