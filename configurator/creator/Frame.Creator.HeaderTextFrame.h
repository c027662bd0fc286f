#pragma once

// The header text step: a ten-line editor of the receipt header. Each line has its text, an alignment and the
// bold, double-width, double-height and inverse attributes; its words keep the kinds the header data step
// gave them. The keyboard splits and joins lines, buttons insert, delete, clear and move them, an undo
// history keeps header snapshots, plain text can be pasted or imported, the programmed header read, and a
// test printout made on the device.

#include "Frame.Creator.BasicFrame.h"
#include "Frame.Creator.HeaderDataFrame.h"

#include <QByteArrayList>
#include <memory>

class TFiscalizationHeaderTextFrame;

extern QString rstrImportHeaderDialogTitle;
extern QString rstrImportHeaderDialogFilter;
extern QString rstrHeaderSequenceNotAcceptedHere;
extern QString rstrHeaderTextTitle;
extern QString rstrHeaderTextTestPrintout;
extern QString rstrHeaderTextNIPLabel;
extern QString rstrHeaderTextClear;
extern QString rstrHeaderTextReadFromDevice;
extern QString rstrHeaderTextImportFromFile;
extern QString rstrHeaderTextRestore;

// Frame as the header text step; none for none; any other object raises EInvalidCast.
TFiscalizationHeaderTextFrame *HeaderTextFrame(QObject *Frame);
TFiscalizationHeaderTextFrame *HeaderTextFrame(THeaderStep *Frame);

// A selectable tile: a rectangle with a caption, selected while its fill is the selected colour.
TRectangle *HeaderTile(QWidget *Parent, const QString &Name, const QString &Caption, const QRect &Geometry);
// The caption follows the fill: white on the selected colour, dark on the unselected one.
void RefreshHeaderTile(TRectangle *Tile);

class TFiscalizationHeaderTextFrame : public TFiscalizationStepBasicFrame, public THeaderTextStep {
    Q_OBJECT
public:
    explicit TFiscalizationHeaderTextFrame(QWidget *parent = nullptr);
    ~TFiscalizationHeaderTextFrame() override;

    // ---- THeaderTextStep ----
    void SetLines(THeaderLines *Lines) override;
    void UpdateView() override {}
    THeaderLineControls *LineControls(int Index) override;
    THeaderLines *Lines() const { return FLines; }

    void SetCreatorMode(TCreatorMode Value) override;
    void ClearData() override;
    void CheckData() override;
    void SendData() override;
    void SaveData(TIniFile &IniFile, const QString &Section) override;
    void LoadData(TIniFile &IniFile, const QString &Section) override;
    void AfterTranslation() override;
    void UpdateControls();

    // The line of the edit: all lines inactive, the tiles and the move buttons show it, it is marked active.
    void LineCanFocus(QLineEdit *Edit);
    void LineAttrsClick(TRectangle *Tile);
    // A key the edit of the current line has handled. AtStart and AtEnd tell where the caret stood before
    // the edit took the key (Backspace at the start and Delete at the end join lines).
    void FrameKeyUp(int Key, bool AtStart, bool AtEnd);
    void SplitLine(THeaderLine *Line1);
    void ConcatLines(THeaderLine *Line1, THeaderLine *Line2);

    void QLMButtonClearHeaderClick();
    void QLMButtonInsertLineClick();
    void QLMButtonDeleteLineClick();
    void QLMButtonClearLineClick();
    void QLMButtonMoveLineUpClick();
    void QLMButtonMoveLineDownClick();
    void QLMButtonCopyClick();
    void QLMButtonImportFromFileClick();
    // The import of a chosen file: a header command file is refused with the error shown (false).
    bool ImportFromFile(const QString &FileName);
    void QLMButtonReadFromDeviceClick();
    void QLMButtonRestoreHeaderClick();
    void QLMButtonUndoClick();
    void QLMButtonRedoClick();
    void QLMButtonBackClick();
    void QLMButtonNextClick();

    void ResetUndoBuffer();
    void StoreInUndoBuffer();
    void RestoreFromUndoBuffer();
    int UndoBufferPos() const { return FUndoBufferPos; }
    int UndoBufferCount() const { return int(FUndoBuffer.size()); }
    THeaderLine *CurrLine() const { return FCurrLine; }

    // ---- Controls ----
    QLineEdit *NIP;
    TQLMLabel *NIPLabel;
    QLineEdit *Line[10];
    TRectangle *LineBackground[10];
    TQLMLabel *LineNumber[10];
    TRectangle *RectangleInverse;
    TRectangle *RectangleDoubleWidth;
    TRectangle *RectangleDoubleHeight;
    TRectangle *RectangleBold;
    TRectangle *RectangleLeftAlignment;
    TRectangle *RectangleCenterAlignment;
    TRectangle *RectangleRightAlignment;
    TQLMButton *QLMButtonMoveLineUp;
    TQLMButton *QLMButtonInsertLine;
    TQLMButton *QLMButtonDeleteLine;
    TQLMButton *QLMButtonClearLine;
    TQLMButton *QLMButtonMoveLineDown;
    TQLMButton *QLMButtonCopy;
    TQLMButton *QLMButtonUndo;
    TQLMButton *QLMButtonRedo;
    TQLMButton *QLMButtonClearHeader;
    TQLMButton *QLMButtonReadFromDevice;
    TQLMButton *QLMButtonImportFromFile;
    TQLMButton *QLMButtonRestoreHeader;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    QByteArray Snapshot() const;
    void FocusLine(THeaderLine *Line, int Caret);
    // A line button's operation on the current line; the line it returns becomes the current one.
    void LineOperation(THeaderLine *(*Operation)(THeaderLines &, THeaderLine *));
    QList<TRectangle *> Tiles() const;
    void Edited();

    class TLineControls;
    THeaderLines *FLines = nullptr;
    THeaderLine *FCurrLine = nullptr;
    QByteArrayList FUndoBuffer;
    int FUndoBufferPos = -1;
    std::unique_ptr<TLineControls> FLineControls[10];
    bool FKeyAtStart = false;
    bool FKeyAtEnd = false;
    TStepCaptions FCaptions;
};
