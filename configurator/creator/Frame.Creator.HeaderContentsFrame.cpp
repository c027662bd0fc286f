/*
 * Lets the user mark what each word of the receipt header means, then sends the header to the
 * device or exports it as text. Clicking a coloured tile picks the current kind, and clicking a
 * word box applies it to the word. The header lines in FLines hold the data; the boxes are a
 * throwaway view that UpdateView rebuilds, tied to the words by line and word index. After a
 * successful send a text snapshot of the header is kept, and in modes that need a device the step
 * counts as completed only while the lines still match it.
 */
#include "Frame.Creator.HeaderContentsFrame.h"

#include "Common.Conversions.h"
#include "Common.SaveFile.h"
#include "Common.h"
#include "Creator.Controls.h"
#include "Creator.FileDialog.h"
#include "FiscalPrinter.Parameters.Reader.h"
#include "FiscalPrinter.TextHeader.Writer.h"
#include "Frame.Creator.HeaderTextFrame.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QMouseEvent>

// clang-format off
QString HeaderContents::rstrCanNotWriteHeaderToDevice = QStringLiteral("Zaprogramowanie nagłówka w urządzeniu nie powiodło się.");
// The two dialog strings are read each time the dialog opens. The addresses of the captions after
// them are registered with FCaptions, so AfterTranslation can apply new texts without recreating a
// control.
QString rstrSaveHeaderDialogTitle = QStringLiteral("Do jakiego pliku zapisać dane nagłówka?");
QString rstrSaveHeaderDialogFilter = QStringLiteral("Pliki tekstowe (*.txt)|*.txt|Wszystkie pliki (*.*)|*.*");
QString rstrHeaderContentsTitle = QStringLiteral("Sprawdź poprawność danych i miejsca instalacji drukarki");
QString rstrHeaderContentsRequired = QStringLiteral("WYMAGANE DANE INSTALACJI:");
QString rstrHeaderContentsOptional = QStringLiteral("Opcjonalne:");
QString rstrHeaderContentsExportToFile = QStringLiteral("ZAPISZ DO PLIKU");
QString rstrHeaderTileName = QStringLiteral("NAZWA PODATNIKA");
QString rstrHeaderTileCity = QStringLiteral("MIEJSCOWOŚĆ");
QString rstrHeaderTilePostalCode = QStringLiteral("KOD POCZTOWY");
QString rstrHeaderTileStreet = QStringLiteral("ULICA");
QString rstrHeaderTilePostOffice = QStringLiteral("URZĄD POCZTOWY");
QString rstrHeaderTileBuilding = QStringLiteral("NR BUDYNKU");
QString rstrHeaderTileFlat = QStringLiteral("NR LOKALU");
QString rstrHeaderTileOther = QStringLiteral("INNE INFORMACJE");
// clang-format on

namespace {

// Rows of boxes repeat every BoxHeight + BoxGap = 22 pixels. The preview is 222 pixels high and
// the tenth row ends at 220, so ten lines fit.
constexpr int PreviewTop = 186;
constexpr int BoxHeight = 18;
constexpr int BoxGap = 4;

// One word on the preview: its kind's colour, its text.
TRectangle *MakeWordBox(QWidget *Parent, const THeaderLineWord &Word)
{
    auto *box = new TRectangle(Parent);
    box->setObjectName(QStringLiteral("WordBox"));
    box->SetRadii(2, 2);
    box->SetFill({TBrushKind::Solid, InformationTypeColor(Word.InformationType())});
    box->SetStroke({TBrushKind::None, 0});
    auto *label = new QLabel(Word.Text(), box);
    label->setFont(QLMFont(9));
    label->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    // The label covers most of the box, so mouse events must pass through it: the event filter is
    // installed on the box, not on the label.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Four pixels of padding on each side: a text 32 pixels wide gives a box of 40.
    const int width = QFontMetrics(label->font()).horizontalAdvance(Word.Text()) + 8;
    box->resize(width, BoxHeight);
    label->setGeometry(4, 0, width - 4, BoxHeight);
    box->setAccessibleName(Word.Text());
    box->setAccessibleDescription(QString::number(static_cast<int>(Word.InformationType())));
    box->setCursor(Qt::PointingHandCursor);
    return box;
}

// What the lines show the device would hold: per line its alignment, attributes and text, and the kind and
// text of every word.
QString HeaderShown(const THeaderLines *Lines)
{
    // Without lines the result is an empty string, the same as a cleared snapshot, which is why
    // DataWasSent also tests a flag.
    if (!Lines)
        return {};
    QString shown;
    for (int i = 0; i < Lines->Count(); ++i) {
        const THeaderLine *line = Lines->Items(i);
        shown += QString::number(static_cast<int>(line->GetAlignment())) + QLatin1Char('/') +
                 QString::number(line->GetAttributes()) + QLatin1Char('/') + line->GetText();
        const THeaderLineWords &words = line->Words();
        // The kind is part of the snapshot, so reclassifying a word counts as a change even when
        // the line's text stays the same.
        for (int j = 0; j < words.Count(); ++j)
            shown += QLatin1Char('\x1f') + QString::number(static_cast<int>(words[j]->InformationType())) +
                     QLatin1Char(':') + words[j]->Text();
        shown += QLatin1Char('\n');
    }
    return shown;
}

} // namespace

TFiscalizationHeaderContentsFrame *HeaderContentsFrame(QObject *Frame)
{
    return CheckedStepCast<TFiscalizationHeaderContentsFrame>(Frame);
}

TFiscalizationHeaderContentsFrame *HeaderContentsFrame(THeaderStep *Frame)
{
    return CheckedStepCast<TFiscalizationHeaderContentsFrame>(Frame);
}

TAlphaColor InformationTypeColor(TInformationType Type)
{
    // Indexed directly by the numeric value of the type, so the entries must keep the order of
    // TInformationType, and a new type needs its colour at the matching position. The caller must
    // pass a value below INFORMATION_TYPE_COUNT.
    static constexpr TAlphaColor colours[INFORMATION_TYPE_COUNT] = {
        0xFFE0E0E0, // Unknown
        0xFFFFB74D, // Name
        0xFF81C784, // PostalCode
        0xFF4FC3F7, // City
        0xFFBA68C8, // Building
        0xFFF06292, // Flat
        0xFFFFF176, // PostOffice
        0xFF9FA8DA, // Street
        0xFFBCAAA4, // Other
    };
    return colours[static_cast<int>(Type)];
}

TFiscalizationHeaderContentsFrame::TFiscalizationHeaderContentsFrame(QWidget *parent)
    : TFiscalizationStepBasicFrame(parent)
{
    setObjectName(QStringLiteral("FiscalizationHeaderContentsFrame"));
    FCaptions.Add([this](const QString &t) { StepTitle->SetText(t); }, &rstrHeaderContentsTitle);

    RequiredLabel = CreatorLabel(StepBackground, QStringLiteral("RequiredLabel"), {}, 10, true);
    RequiredLabel->setGeometry(20, 88, 300, 18);
    FCaptions.Add([this](const QString &t) { RequiredLabel->SetText(t); }, &rstrHeaderContentsRequired);
    OptionalLabel = CreatorLabel(StepBackground, QStringLiteral("OptionalLabel"), {}, 10, true);
    OptionalLabel->setGeometry(20, 136, 300, 18);
    FCaptions.Add([this](const QString &t) { OptionalLabel->SetText(t); }, &rstrHeaderContentsOptional);

    using T = TInformationType;
    auto tile = [this](const QString &name, const QString *caption, T type, const QRect &geometry) {
        TRectangle *t = HeaderTile(StepBackground, name, *caption, geometry);
        // TileType reads this property back; it is the tile's only link to the kind it stands for.
        t->setProperty("informationType", static_cast<int>(type));
        // The fill has to be set before SetTileSelected, because an unselected tile takes its
        // stroke colour from the fill.
        t->SetFill({TBrushKind::Solid, InformationTypeColor(type)});
        SetTileSelected(t, false);
        t->installEventFilter(this);
        FCaptions.Add(
            [t](const QString &text) {
                if (auto *label = t->findChild<QLabel *>())
                    label->setText(text);
                t->setAccessibleName(text);
            },
            caption);
        return t;
    };
    RectangleName = tile(QStringLiteral("RectangleName"), &rstrHeaderTileName, T::Name, {20, 108, 150, 24});
    RectangleCity = tile(QStringLiteral("RectangleCity"), &rstrHeaderTileCity, T::City, {176, 108, 130, 24});
    RectanglePostalCode = tile(QStringLiteral("RectanglePostalCode"), &rstrHeaderTilePostalCode,
                               T::PostalCode, {312, 108, 130, 24});
    RectangleStreet =
        tile(QStringLiteral("RectangleStreet"), &rstrHeaderTileStreet, T::Street, {20, 156, 100, 24});
    RectanglePostOffice = tile(QStringLiteral("RectanglePostOffice"), &rstrHeaderTilePostOffice,
                               T::PostOffice, {124, 156, 126, 24});
    RectangleBuilding =
        tile(QStringLiteral("RectangleBuilding"), &rstrHeaderTileBuilding, T::Building, {254, 156, 104, 24});
    RectangleFlat = tile(QStringLiteral("RectangleFlat"), &rstrHeaderTileFlat, T::Flat, {362, 156, 96, 24});
    RectangleOther =
        tile(QStringLiteral("RectangleOther"), &rstrHeaderTileOther, T::Other, {462, 156, 118, 24});
    // Tiles() returns the member pointers, so this loop can run only once all the tiles exist.
    for (TRectangle *t : Tiles())
        if (auto *label = t->findChild<QLabel *>())
            label->setStyleSheet(QStringLiteral("color: black; background: transparent;"));

    Rectangle1 = new TRectangle(StepBackground);
    Rectangle1->setObjectName(QStringLiteral("Rectangle1"));
    Rectangle1->setGeometry(20, PreviewTop + 4, 560, 222);
    Rectangle1->SetFill({TBrushKind::Solid, 0xFFFFFFFF});
    Rectangle1->SetRadii(4, 4);
    // The filter on the preview serves resizing, which lays the words out again. A click on its
    // empty area also arrives, but matches no word and changes nothing.
    Rectangle1->installEventFilter(this);

    QLMButtonExportToFile = CreatorButton(StepBackground, QStringLiteral("QLMButtonExportToFile"), {}, 160);
    QLMButtonExportToFile->move(460, 100);
    FCaptions.Add([this](const QString &t) { QLMButtonExportToFile->SetText(t); },
                  &rstrHeaderContentsExportToFile);
    connect(QLMButtonExportToFile, &QAbstractButton::clicked, this, [this] { QLMButtonExportToFileClick(); });
    QLMButtonExportToFile->resize(120, 30);

    // Removes whatever already connects Next's click to this frame, so that one click runs only
    // the handler below, which validates the header before moving on.
    disconnect(QLMButtonNext, &QAbstractButton::clicked, this, nullptr);
    connect(QLMButtonNext, &QAbstractButton::clicked, this, [this] { QLMButtonNextClick(); });
    CheckData();
}

// Nothing is deleted here: the word boxes are children of Rectangle1 and go with it, and the
// header lines are merely let go.
TFiscalizationHeaderContentsFrame::~TFiscalizationHeaderContentsFrame()
{
    FLines = nullptr;
    FBoxes.clear();
}

QList<TRectangle *> TFiscalizationHeaderContentsFrame::Tiles() const
{
    return {RectangleName,       RectangleCity,     RectanglePostalCode, RectangleStreet,
            RectanglePostOffice, RectangleBuilding, RectangleFlat,       RectangleOther};
}

TInformationType TFiscalizationHeaderContentsFrame::TileType(const TRectangle *Tile) const
{
    return InformationTypeOf(Tile->property("informationType").toInt());
}

// Selection has no flag of its own; it is read from the colours. This works because an unselected
// stroke equals the fill, while a selected one is pure black or white, which no tile uses as its
// fill.
bool TFiscalizationHeaderContentsFrame::TileSelected(const TRectangle *Tile) const
{
    return Tile->Stroke().Color != Tile->Fill().Color;
}

void TFiscalizationHeaderContentsFrame::SetTileSelected(TRectangle *Tile, bool Value)
{
    if (!Value) {
        Tile->SetStroke({TBrushKind::Solid, Tile->Fill().Color});
        Tile->SetStrokeThickness(1);
    } else if (StepBackground->Theme() == TQLMColorTheme::QLMDark) {
        Tile->SetStroke({TBrushKind::Solid, 0xFFFFFFFF});
        Tile->SetStrokeThickness(2);
    } else {
        Tile->SetStroke({TBrushKind::Solid, 0xFF000000});
        Tile->SetStrokeThickness(1);
    }
    // Mirrors the selection for accessibility clients, as "1" or "0"; TileSelected does not read
    // it.
    Tile->setAccessibleDescription(Value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TFiscalizationHeaderContentsFrame::AfterTranslation()
{
    FCaptions.Apply();
}

// Word boxes are TRectangle objects too, so the cast alone does not identify a tile and membership
// in Tiles() decides. The event is then passed on to the base class, whose result is returned.
bool TFiscalizationHeaderContentsFrame::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::MouseButtonRelease) {
        if (auto *tile = qobject_cast<TRectangle *>(Watched); tile && Tiles().contains(tile))
            RectangleInformationTypeClick(tile);
        else if (Watched == Rectangle1 || GetWord(Watched))
            WordClick(Watched);
    } else if (Event->type() == QEvent::Resize && Watched == Rectangle1) {
        // Each line's position is computed from the preview's width, so a new width needs a new
        // layout.
        UpdateView();
    }
    return TFiscalizationStepBasicFrame::eventFilter(Watched, Event);
}

void TFiscalizationHeaderContentsFrame::showEvent(QShowEvent *Event)
{
    TFiscalizationStepBasicFrame::showEvent(Event);
    // The words are refreshed before the boxes are built, since the boxes record word indices and
    // copy the words' texts and colours.
    if (FLines)
        FLines->RefreshWords();
    UpdateView();
    CheckData();
}

// Keeps at most one tile selected and FInformationType in step with it. Clicking the selected tile
// again clears it and leaves Unknown as the current kind.
void TFiscalizationHeaderContentsFrame::RectangleInformationTypeClick(TRectangle *Tile)
{
    if (TileSelected(Tile)) {
        SetTileSelected(Tile, false);
        FInformationType = TInformationType::Unknown;
        return;
    }
    for (TRectangle *t : Tiles())
        SetTileSelected(t, false);
    SetTileSelected(Tile, true);
    FInformationType = TileType(Tile);
}

// Finds the word through the stored indices instead of a kept pointer. The lines may have become
// shorter since the boxes were built, so both indices are checked and a stale box gives null, as
// does an object that is not a word box.
THeaderLineWord *TFiscalizationHeaderContentsFrame::GetWord(QObject *Box) const
{
    if (!FLines || !Box)
        return nullptr;
    for (const TWordBox &b : FBoxes)
        if (b.Box == Box) {
            if (b.Line >= FLines->Count())
                return nullptr;
            const THeaderLineWords &words = FLines->Items(b.Line)->Words();
            return b.Word < words.Count() ? words[b.Word] : nullptr;
        }
    return nullptr;
}

// The boxes come in word order, because UpdateView appends them that way; a line without words
// gives an empty list.
QList<QWidget *> TFiscalizationHeaderContentsFrame::WordBoxes(int Index) const
{
    QList<QWidget *> boxes;
    for (const TWordBox &b : FBoxes)
        if (b.Line == Index)
            boxes.append(b.Box);
    return boxes;
}

void TFiscalizationHeaderContentsFrame::WordClick(QObject *Sender)
{
    THeaderLineWord *word = GetWord(Sender);
    if (!word)
        return;
    // The click toggles. With City chosen, a Street word becomes City, and a City word goes back
    // to Unknown. With no tile selected the current kind is Unknown, so either branch clears the
    // word's kind.
    word->SetInformationType(word->InformationType() == FInformationType ? TInformationType::Unknown
                                                                         : FInformationType);
    FModified = true;
    CheckData();
}

void TFiscalizationHeaderContentsFrame::UpdateView()
{
    // The boxes of the last view go; a click that is still being handled must not reach a deleted box.
    for (const TWordBox &b : std::as_const(FBoxes)) {
        b.Box->removeEventFilter(this);
        // Hidden at once, because deleteLater leaves the box in place until control returns to the
        // event loop, and it would otherwise show beneath the new boxes.
        b.Box->hide();
        b.Box->deleteLater();
    }
    FBoxes.clear();
    if (!FLines)
        return;

    const int previewWidth = Rectangle1->width();
    QList<QList<TRectangle *>> lines;
    QList<int> widths;
    int widest = 0;
    for (int i = 0; i < FLines->Count(); ++i) {
        const THeaderLineWords &words = FLines->Items(i)->Words();
        QList<TRectangle *> boxes;
        // The total counts a gap before the first box and one after each box: widths 40 and 30
        // give 4 + 44 + 34 = 82. All lines are measured before any is placed, since leading and
        // trailing lines depend on the widest one.
        int total = BoxGap;
        for (int j = 0; j < words.Count(); ++j) {
            TRectangle *box = MakeWordBox(Rectangle1, *words[j]);
            boxes.append(box);
            total += box->width() + BoxGap;
            FBoxes.append({box, i, j});
        }
        lines.append(boxes);
        widths.append(total);
        widest = std::max(widest, total);
    }
    for (int i = 0; i < lines.size(); ++i) {
        const THeaderLine *line = FLines->Items(i);
        int x = 0;
        // Leading and trailing lines align to the edges of a centred block as wide as the widest
        // line, not to the preview's edges. With a preview of 560, a widest line of 300 and a line
        // of 82, x is 130 for leading, 348 for trailing and 239 for centre, before the first gap
        // is added.
        switch (line->GetAlignment()) {
        case TTextAlign::Center:
            x = (previewWidth - widths[i]) / 2;
            break;
        case TTextAlign::Leading:
            x = (previewWidth - widest) / 2;
            break;
        case TTextAlign::Trailing:
            x = (previewWidth - widest) / 2 + widest - widths[i];
            break;
        }
        x += BoxGap;
        const int y = i * BoxHeight + BoxGap * (i + 1);
        const THeaderLineWords &words = line->Words();
        for (int j = 0; j < lines[i].size(); ++j) {
            TRectangle *box = lines[i][j];
            box->move(x, y);
            box->installEventFilter(this);
            box->show();
            // Advanced by the box's original width, before any widening below, so joining words
            // never shifts the boxes that follow.
            x += box->width() + BoxGap;
            // Words of one field join into one band: the box reaches under its neighbour.
            const bool withoutGap = j + 1 < words.Count() &&
                                    words[j]->InformationType() == words[j + 1]->InformationType() &&
                                    words[j]->InformationType() != TInformationType::Unknown;
            if (withoutGap)
                box->resize(box->width() + BoxGap, box->height());
        }
        // Lowering from last to first leaves the first box at the bottom, so each box lies above
        // its left neighbour.
        for (int j = int(lines[i].size()) - 1; j >= 0; --j)
            lines[i][j]->lower();
    }
    // Runs at the end of every rebuild that has lines, so a changed header that no longer matches
    // the sent one loses its completion.
    HeaderChanged();
}

// Prepared depends on the lines alone. Edit and Offline need nothing more to be completed; in
// other modes the header shown must also be the one the device received.
void TFiscalizationHeaderContentsFrame::CheckData()
{
    const bool prepared = FLines && FLines->GetCompleted();
    SetIsPrepared(prepared);
    SetIsCompleted(prepared && (FCreatorMode == TCreatorMode::Edit || FCreatorMode == TCreatorMode::Offline ||
                                DataWasSent()));
    UpdateControls();
}

// Compares content instead of recording edits, so undoing a change until the header equals the
// sent one makes it count as sent again.
bool TFiscalizationHeaderContentsFrame::DataWasSent() const
{
    return FDataWasSent && HeaderShown(FLines) == FSentHeader;
}

void TFiscalizationHeaderContentsFrame::HeaderChanged()
{
    // Only a completion that no longer holds is taken back here; completing is left to the step's checks.
    if (GetIsCompleted() && FDataWasSent && !DataWasSent())
        CheckData();
}

void TFiscalizationHeaderContentsFrame::ClearData()
{
    TFiscalizationStepBasicFrame::ClearData();
    FDataWasSent = false;
    FSentHeader.clear();
}

// Drops the flag and the snapshot together, so the step needs a new send in the modes that use a
// device, even if the header is unchanged.
void TFiscalizationHeaderContentsFrame::Uncomplete()
{
    TFiscalizationStepBasicFrame::Uncomplete();
    FDataWasSent = false;
    FSentHeader.clear();
}

// Send needs only a prepared header, so it can be repeated after completion. Next needs completion
// as well and is hidden in Edit mode.
void TFiscalizationHeaderContentsFrame::UpdateControls()
{
    QLMButtonBack->setEnabled(true);
    QLMButtonSend->setEnabled(GetIsPrepared());
    QLMButtonNext->setVisible(FCreatorMode != TCreatorMode::Edit);
    QLMButtonNext->setEnabled(GetIsPrepared() && GetIsCompleted());
}

void TFiscalizationHeaderContentsFrame::QLMButtonNextClick()
{
    if (FLines)
        FLines->Validate(false);
    NextStep();
}

// Throws when there are no lines or the writer reports failure. A failed send leaves the earlier
// flag and snapshot as they were, because both are replaced only after Execute succeeds.
void TFiscalizationHeaderContentsFrame::SendData()
{
    if (!FLines)
        throw EHeaderLinesObjectNotAssigned(rstrHeaderLinesObjectNotAssigned);
    // Prepared without a device, the header is checked and programmed later, from the creator data file.
    if (FCreatorMode == TCreatorMode::Offline) {
        FLines->Validate(false);
        CheckData();
        return;
    }
    // Set before validation and writing, so that both work with the current line length.
    FLines->SetLineLength(GetLineLength());
    FLines->Validate(false);
    {
        // Declared before the writer, so it is destroyed after it and the communication object the
        // writer was given stays in scope throughout.
        THeaderLinkScope link;
        TFiscalPrinterHeaderWriter writer(link.Communication(), FLines);
        if (!writer.Execute())
            throw HeaderContents::ECanNotWriteHeaderToDevice(HeaderContents::rstrCanNotWriteHeaderToDevice);
        // The flag and the snapshot must both be set before CheckData, which reads them through
        // DataWasSent to complete the step.
        FDataWasSent = true;
        FSentHeader = HeaderShown(FLines);
        CheckData();
    }
    UpdateControls();
}

void TFiscalizationHeaderContentsFrame::QLMButtonExportToFileClick()
{
    if (!FLines)
        return;
    FLines->Validate(false);
    TCreatorFileDialog dialog;
    dialog.Save = true;
    dialog.Title = rstrSaveHeaderDialogTitle;
    dialog.Filter = rstrSaveHeaderDialogFilter;
    dialog.DefaultSuffix = QStringLiteral("txt");
    const QString fileName = ChooseCreatorFile(dialog);
    // An empty name means that no file was chosen, and nothing is written.
    if (!fileName.isEmpty())
        ExportToFile(fileName);
}

// Writes the request the writer would build for the device, in printable form and ended by CR LF.
// No link is needed, so the writer gets a null communication object. The lines are validated here
// too, since the method can be called without the button's handler.
void TFiscalizationHeaderContentsFrame::ExportToFile(const QString &FileName)
{
    if (!FLines)
        return;
    FLines->Validate(false);
    TFiscalPrinterHeaderWriter writer(nullptr, FLines);
    const QByteArray request = writer.GetRequest();
    QString name = FileName;
    // Only a name without an extension gets one: "header" becomes "header.txt", while "header.dat"
    // is kept.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".txt");
    if (!SaveWholeFile(name, (TConverter::StrToPrintable(request) + QStringLiteral("\r\n")).toLatin1()))
        throw EFCreateError(QString(rstrFileCreateError).replace(QStringLiteral("%s"), name));
}

// Loaded data has not been sent by this step, so the sent state is forgotten before the check:
// Edit and Offline can complete at once, other modes need a send.
void TFiscalizationHeaderContentsFrame::LoadData(TIniFile &IniFile, const QString &Section)
{
    TFiscalizationStepBasicFrame::LoadData(IniFile, Section);
    FDataWasSent = false;
    FSentHeader.clear();
    CheckData();
}
