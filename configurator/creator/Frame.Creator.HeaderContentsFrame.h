#pragma once

// The header contents step: the ten header lines as a preview of coloured word boxes, one colour per kind of
// information, and tiles that choose the kind a click gives a word. The device needs a typed name, city and
// postal code. The step programs the header into the device and exports it as a header command file that
// the header data step imports again.

#include "Frame.Creator.BasicFrame.h"
#include "Frame.Creator.HeaderDataFrame.h"

class TFiscalizationHeaderContentsFrame;

// Programming the header from this step failed (the test printout of the header text step raises the
// writer's own exception of that name).
namespace HeaderContents {
HALVOR_DECLARE_EXCEPTION(ECanNotWriteHeaderToDevice, Exception);
extern QString rstrCanNotWriteHeaderToDevice;
} // namespace HeaderContents

extern QString rstrSaveHeaderDialogTitle;
extern QString rstrSaveHeaderDialogFilter;
extern QString rstrHeaderContentsTitle;
extern QString rstrHeaderContentsRequired;
extern QString rstrHeaderContentsOptional;
extern QString rstrHeaderContentsExportToFile;
extern QString rstrHeaderTileName;
extern QString rstrHeaderTileCity;
extern QString rstrHeaderTilePostalCode;
extern QString rstrHeaderTileStreet;
extern QString rstrHeaderTilePostOffice;
extern QString rstrHeaderTileBuilding;
extern QString rstrHeaderTileFlat;
extern QString rstrHeaderTileOther;

// Frame as the header contents step; none for none; any other object raises EInvalidCast.
TFiscalizationHeaderContentsFrame *HeaderContentsFrame(QObject *Frame);
TFiscalizationHeaderContentsFrame *HeaderContentsFrame(THeaderStep *Frame);

// The colour of a kind's word boxes and tile.
TAlphaColor InformationTypeColor(TInformationType Type);

class TFiscalizationHeaderContentsFrame : public TFiscalizationStepBasicFrame, public THeaderStep {
    Q_OBJECT
public:
    explicit TFiscalizationHeaderContentsFrame(QWidget *parent = nullptr);
    ~TFiscalizationHeaderContentsFrame() override;

    // ---- THeaderStep ----
    void SetLines(THeaderLines *Lines) override { FLines = Lines; }
    // Rebuilds the preview: one box per word, the lines of one block centred in the preview.
    void UpdateView() override;
    THeaderLines *Lines() const { return FLines; }

    void CheckData() override;
    void SendData() override;
    void ClearData() override;
    // Also forgets the header programmed.
    void Uncomplete() override;
    void LoadData(TIniFile &IniFile, const QString &Section) override;
    // The lines changed somewhere (a typed text, the model's update): a programmed header that the lines no
    // longer show uncompletes the step.
    void HeaderChanged();
    void AfterTranslation() override;
    void UpdateControls();

    void RectangleInformationTypeClick(TRectangle *Tile);
    TInformationType InformationType() const { return FInformationType; }
    // The word of a box gets the chosen kind, or none when it has it already.
    void WordClick(QObject *Sender);
    // The word a box shows; none for anything else.
    THeaderLineWord *GetWord(QObject *Box) const;
    // The boxes of line Index, left to right.
    QList<QWidget *> WordBoxes(int Index) const;
    void QLMButtonNextClick();
    void QLMButtonExportToFileClick();
    // The header command file: one line, the printable form of the header request.
    void ExportToFile(const QString &FileName);
    // The header was programmed and the lines still show what the device holds.
    bool DataWasSent() const;

    // ---- Controls ----
    TQLMLabel *RequiredLabel;
    TQLMLabel *OptionalLabel;
    TRectangle *RectangleName;
    TRectangle *RectangleCity;
    TRectangle *RectanglePostalCode;
    TRectangle *RectangleStreet;
    TRectangle *RectanglePostOffice;
    TRectangle *RectangleBuilding;
    TRectangle *RectangleFlat;
    TRectangle *RectangleOther;
    TRectangle *Rectangle1;
    TQLMButton *QLMButtonExportToFile;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    // The lines may have changed while another step was shown (a step button skips the text step's next).
    void showEvent(QShowEvent *Event) override;

private:
    struct TWordBox {
        QWidget *Box;
        int Line;
        int Word;
    };
    QList<TRectangle *> Tiles() const;
    TInformationType TileType(const TRectangle *Tile) const;
    bool TileSelected(const TRectangle *Tile) const;
    void SetTileSelected(TRectangle *Tile, bool Value);

    THeaderLines *FLines = nullptr;
    TInformationType FInformationType = TInformationType::Unknown;
    bool FDataWasSent = false;
    // What the lines showed when the header was programmed (alignment, attributes, text, fields per line).
    QString FSentHeader;
    QList<TWordBox> FBoxes;
    TStepCaptions FCaptions;
};
