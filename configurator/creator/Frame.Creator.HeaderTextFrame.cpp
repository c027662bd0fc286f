/*
 * Lets the user edit the text and format of the ten header lines held in a shared THeaderLines
 * object. Key, mouse and focus events of the edits and format tiles arrive in one event filter,
 * which picks the current line, FCurrLine; tiles, buttons and key actions then change that line in
 * the model. An edit ends by storing a snapshot of the header in the undo buffer, from which undo,
 * redo and restore rebuild the lines. SetLines has to supply the model first: without it the line
 * operations return at once, while reading from the device and sending raise an exception.
 */
#include "Frame.Creator.HeaderTextFrame.h"

#include <QHash>

#include "Creator.Controls.h"
#include "Creator.FileDialog.h"
#include "FiscalPrinter.Parameters.Reader.h"
#include "FiscalPrinter.TextHeader.Reader.h"
#include "FiscalPrinter.TextHeader.Writer.h"
#include "Form.Main.h"
#include "Frame.Creator.HeaderContentsFrame.h"

#include <QKeyEvent>

// clang-format off
QString rstrImportHeaderDialogTitle = QStringLiteral("Z jakiego pliku zaimportować dane nagłówka?");
// Pairs of a shown name and its pattern, divided by bars; a new kind of file needs both parts.
QString rstrImportHeaderDialogFilter = QStringLiteral("Pliki tekstowe (*.txt)|*.txt|Wszystkie pliki (*.*)|*.*");
// ImportFromFile puts the caption of the import button in place of %s, so a translation has to
// keep that mark.
QString rstrHeaderSequenceNotAcceptedHere = QStringLiteral(
    "Wskazany plik zawiera pełne dane nagłówka.\r\nWybrana funkcja %s\r\nsłuży jedynie do importu tekstu naglówka.\r\n\r\n"
    "Dane z tego pliku można wczytać w poprzednim\r\nkroku kreatora.");
QString rstrHeaderTextTitle = QStringLiteral("Sformatuj tekst nagłówka");
QString rstrHeaderTextTestPrintout = QStringLiteral("WYDRUK TESTOWY");
QString rstrHeaderTextNIPLabel = QStringLiteral("NIP PODATNIKA:");
QString rstrHeaderTextClear = QStringLiteral("WYCZYŚĆ");
QString rstrHeaderTextReadFromDevice = QStringLiteral("ODCZYTAJ Z DRUKARKI");
QString rstrHeaderTextImportFromFile = QStringLiteral("IMPORTUJ TEKST Z PLIKU");
QString rstrHeaderTextRestore = QStringLiteral("PRZYWRÓĆ NAGŁÓWEK");
// clang-format on

namespace {

// The edits and the column of tiles and buttons beside them are both placed from LinesTop. The
// tenth line starts at 118 + 9 * 26 = 352 and ends at 376; a step of 26 with a height of 24 leaves
// a gap of 2 between lines.
constexpr int LinesTop = 118;
constexpr int LineStep = 26;
constexpr int LineHeight = 24;
// Colours are written as alpha, red, green, blue; the leading FF makes them opaque.
constexpr TAlphaColor TileCaptionDark = 0xFF104781;
constexpr TAlphaColor InverseFill = 0xFF000000;
constexpr TAlphaColor PlainFill = 0xFFFFFFFF;

} // namespace

// Gives null for null and raises EInvalidCast for an object of another class, so a caller has to
// allow for both.
TFiscalizationHeaderTextFrame *HeaderTextFrame(QObject *Frame)
{
    return CheckedStepCast<TFiscalizationHeaderTextFrame>(Frame);
}

// The dynamic cast gets from the THeaderStep base to the whole frame; null and a step of another
// class are treated as in the overload above.
TFiscalizationHeaderTextFrame *HeaderTextFrame(THeaderStep *Frame)
{
    return CheckedStepCast<TFiscalizationHeaderTextFrame>(Frame);
}

// Builds a tile as a rectangle with a label laid over it. The label's object name is the tile's
// name plus "Caption", and RefreshHeaderTile finds the label by that name, so renaming a tile
// later would cut it off from its caption. Parent owns the tile and the tile owns the label.
TRectangle *HeaderTile(QWidget *Parent, const QString &Name, const QString &Caption, const QRect &Geometry)
{
    auto *tile = new TRectangle(Parent);
    tile->setObjectName(Name);
    tile->setGeometry(Geometry);
    tile->SetRadii(3, 3);
    tile->SetStrokeThickness(1);
    auto *label = new QLabel(Caption, tile);
    label->setObjectName(Name + QStringLiteral("Caption"));
    label->setAlignment(Qt::AlignCenter);
    label->setFont(QLMFont(9, true));
    label->setGeometry(tile->rect());
    // The label covers the whole tile; mouse events pass through it to the tile, where the step's
    // event filter waits for the release.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    tile->setAccessibleName(Caption);
    tile->setCursor(Qt::PointingHandCursor);
    // The state is set before the refresh, which reads it to choose the caption's colour.
    SetIsSelected(tile, false);
    RefreshHeaderTile(tile);
    return tile;
}

// Redraws the caption from the tile's selection and focus without changing either, so it has to be
// called after each change of them. A selected tile has a white caption, another one a dark blue
// caption.
void RefreshHeaderTile(TRectangle *Tile)
{
    if (auto *label = Tile->findChild<QLabel *>(Tile->objectName() + QStringLiteral("Caption"))) {
        const QColor colour = QColor::fromRgba(GetIsSelected(Tile) ? 0xFFFFFFFF : TileCaptionDark);
        // The tile with the keyboard focus is ringed in its caption's colour.
        const QString ring =
            Tile->hasFocus() ? QStringLiteral(" border: 2px solid %1; border-radius: 3px;").arg(colour.name())
                             : QString();
        label->setStyleSheet(
            QStringLiteral("color: %1; background: transparent;%2").arg(colour.name(), ring));
    }
    // The selection is otherwise visible by colour alone; the description gives it to assistive
    // technology as 1 or 0.
    Tile->setAccessibleDescription(GetIsSelected(Tile) ? QStringLiteral("1") : QStringLiteral("0"));
}

// A line of the editor: the edit holds text, alignment and bold; the background shows inverse print (black
// with a white text); the number label is marked while the line is the current one. Double width and double
// height scale the edit's font.
class TFiscalizationHeaderTextFrame::TLineControls : public THeaderLineControls {
public:
    // Keeps plain pointers to widgets that their Qt parents own, and copies the edit's font at
    // this moment. The edit must therefore have its normal font before this object is made, as
    // Layout starts from the copy.
    TLineControls(QLineEdit *AEdit, TRectangle *ABackground, TQLMLabel *ANumber)
        : Edit(AEdit), Background(ABackground), Number(ANumber), BaseFont(AEdit->font())
    {
    }

    QString Text() const override { return Edit->text(); }
    void SetText(const QString &Value) override
    {
        // QLineEdit::setText moves the caret to the end and drops the selection even for an equal
        // text, so an unchanged text is left alone while the user types.
        if (Edit->text() != Value)
            Edit->setText(Value);
    }
    TTextAlign Alignment() const override
    {
        // The vertical bits are masked off, as SetAlignment adds vertical centring to each value.
        // What is neither centred nor right-aligned counts as leading.
        const Qt::Alignment a = Edit->alignment() & Qt::AlignHorizontal_Mask;
        return a & Qt::AlignHCenter ? TTextAlign::Center
               : a & Qt::AlignRight ? TTextAlign::Trailing
                                    : TTextAlign::Leading;
    }
    void SetAlignment(TTextAlign Value) override
    {
        Edit->setAlignment((Value == TTextAlign::Center     ? Qt::AlignHCenter
                            : Value == TTextAlign::Trailing ? Qt::AlignRight
                                                            : Qt::AlignLeft) |
                           Qt::AlignVCenter);
    }
    bool Bold() const override { return FBold; }
    // Stores the flag; the edit shows it when Layout runs next. SetInverse works the same way.
    void SetBold(bool Value) override { FBold = Value; }
    bool Inverse() const override { return FInverse; }
    void SetInverse(bool Value) override { FInverse = Value; }
    bool HasNumber() const override { return true; }
    QString NumberText() const override { return Number->Text(); }
    void SetNumberText(const QString &Value) override { Number->SetText(Value); }
    bool NumberBold() const override { return Number->font().bold(); }
    void SetNumberBold(bool Value) override
    {
        QFont f = Number->font();
        f.setBold(Value);
        Number->setFont(f);
    }

    // Starts from BaseFont on each call, so that repeated calls do not add up. With the 9 point
    // font set by the constructor, double height gives 9 * 1.4 = 12.6 points, and switching it off
    // gives 9 again.
    void Layout(const THeaderLine &Line) override
    {
        QFont f = BaseFont;
        f.setBold(FBold);
        if (Line.GetDoubleWidth())
            f.setStretch(QFont::UltraExpanded);
        if (Line.GetDoubleHeight())
            f.setPointSizeF(BaseFont.pointSizeF() * 1.4);
        Edit->setFont(f);
        Background->SetFill({TBrushKind::Solid, FInverse ? InverseFill : PlainFill});
        Edit->setStyleSheet(FInverse ? QStringLiteral("QLineEdit { color: white; background: black; }")
                                     : QStringLiteral("QLineEdit { color: black; background: white; }"));
    }

    // A word typed anew: the preview of the header contents step shows it in its kind's colour.
    void WordTypeChanged(const THeaderLineWord &Word) override
    {
        // The way from the word to the contents step can be broken at each link: a word outside a
        // list, a list without a line, a line outside the header, or no contents step. In these
        // cases nothing is refreshed.
        const THeaderLine *line = Word.Words() ? Word.Words()->Line() : nullptr;
        if (THeaderStep *contents = line && line->Lines() ? line->Lines()->ContentsFrame() : nullptr)
            contents->UpdateView();
    }

    QLineEdit *Edit;
    TRectangle *Background;
    TQLMLabel *Number;

private:
    QFont BaseFont;
    bool FBold = false;
    bool FInverse = false;
};

// Creates the controls in an order that matters in places: the seven tiles before Tiles() is used,
// the line font before the line's controls, and the buttons before the closing CheckData, which
// enables and disables them. Captions are registered as a setter with the address of the message
// variable, so AfterTranslation can apply the text that the variable holds by then.
TFiscalizationHeaderTextFrame::TFiscalizationHeaderTextFrame(QWidget *parent)
    : TFiscalizationStepBasicFrame(parent)
{
    setObjectName(QStringLiteral("FiscalizationHeaderTextFrame"));
    FCaptions.Add([this](const QString &t) { StepTitle->SetText(t); }, &rstrHeaderTextTitle);
    FCaptions.Add([this](const QString &t) { QLMButtonSend->SetText(t); }, &rstrHeaderTextTestPrintout);

    NIPLabel = CreatorLabel(StepBackground, QStringLiteral("NIPLabel"), {}, 10, true);
    NIPLabel->setGeometry(20, 88, 120, 24);
    FCaptions.Add([this](const QString &t) { NIPLabel->SetText(t); }, &rstrHeaderTextNIPLabel);
    TQLMEditBackground *nipFrame = nullptr;
    NIP = HeaderStepEdit(StepBackground, QStringLiteral("NIP"), {140, 86, 160, 28}, &nipFrame);
    // The number is displayed here for reference and cannot be typed in this step; LoadData and
    // ClearData change it from code.
    NIP->setReadOnly(true);
    FCaptions.Add([nipFrame](const QString &t) { nipFrame->SetTextPrompt(t); }, &rstrHeaderDataNIPPrompt);

    QFont lineFont(QStringLiteral("DejaVu Sans Mono"));
    lineFont.setPointSize(9);
    for (int i = 0; i < 10; ++i) {
        // The number is padded to two digits: index 0 gives Line01 and index 9 gives Line10. The
        // label and background names are built from the same stem.
        const QString name = QStringLiteral("Line%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        const int y = LinesTop + i * LineStep;
        LineNumber[i] =
            CreatorLabel(StepBackground, name + QStringLiteral("Number"), QString::number(i + 1), 10);
        LineNumber[i]->setGeometry(14, y, 40, LineHeight);
        LineBackground[i] = new TRectangle(StepBackground);
        LineBackground[i]->setObjectName(name + QStringLiteral("Background"));
        LineBackground[i]->setGeometry(56, y, 380, LineHeight);
        LineBackground[i]->SetFill({TBrushKind::Solid, PlainFill});
        Line[i] = new QLineEdit(LineBackground[i]);
        Line[i]->setObjectName(name);
        Line[i]->setAccessibleName(QStringLiteral("Wiersz nagłówka %1").arg(i + 1));
        Line[i]->setFrame(false);
        Line[i]->setFont(lineFont);
        // The position is relative to the background, the edit's parent. Insets of 2 and 1 leave
        // its rim visible: 380 - 2 * 2 = 376 wide and 24 - 2 = 22 high.
        Line[i]->setGeometry(2, 1, 376, LineHeight - 2);
        Line[i]->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        Line[i]->installEventFilter(this);
        // Made after setFont, since the object copies the edit's font as the base for its layout.
        FLineControls[i] = std::make_unique<TLineControls>(Line[i], LineBackground[i], LineNumber[i]);
        // textChanged also comes when code sets the text, so the prepared state and the contents
        // step follow imports, undo and loading as well as typing.
        connect(Line[i], &QLineEdit::textChanged, this, [this] {
            CheckData();
            // A header programmed from the contents step no longer holds once its text changes.
            if (auto *contents =
                    FLines ? dynamic_cast<TFiscalizationHeaderContentsFrame *>(FLines->ContentsFrame())
                           : nullptr)
                contents->HeaderChanged();
        });
        // textEdited comes for the user's own edits and not for setText. Loading thus does not
        // mark the step modified, and actions that change lines from code have to call Edited
        // themselves.
        connect(Line[i], &QLineEdit::textEdited, this, [this] { FModified = true; });
    }

    // The line backgrounds end at 56 + 380 = 436, which leaves 10 before this column. Its rows
    // share a width of 145: four tiles of 34 with gaps of 3, or 46 + 3 + 47 + 3 + 46 for the
    // alignment tiles.
    const int x = 446;
    RectangleInverse = HeaderTile(StepBackground, QStringLiteral("RectangleInverse"), QStringLiteral("◧"),
                                  {x, LinesTop, 34, 26});
    RectangleDoubleWidth = HeaderTile(StepBackground, QStringLiteral("RectangleDoubleWidth"),
                                      QStringLiteral("↔"), {x + 37, LinesTop, 34, 26});
    RectangleDoubleHeight = HeaderTile(StepBackground, QStringLiteral("RectangleDoubleHeight"),
                                       QStringLiteral("↕"), {x + 74, LinesTop, 34, 26});
    RectangleBold = HeaderTile(StepBackground, QStringLiteral("RectangleBold"), QStringLiteral("B"),
                               {x + 111, LinesTop, 34, 26});
    RectangleLeftAlignment = HeaderTile(StepBackground, QStringLiteral("RectangleLeftAlignment"),
                                        QStringLiteral("⇤"), {x, LinesTop + 30, 46, 26});
    RectangleCenterAlignment = HeaderTile(StepBackground, QStringLiteral("RectangleCenterAlignment"),
                                          QStringLiteral("≡"), {x + 49, LinesTop + 30, 47, 26});
    RectangleRightAlignment = HeaderTile(StepBackground, QStringLiteral("RectangleRightAlignment"),
                                         QStringLiteral("⇥"), {x + 99, LinesTop + 30, 46, 26});
    // The tiles are reached by Tab after the lines and pressed by Space or Return; they act on the line
    // that had the caret last.
    for (TRectangle *tile : Tiles()) {
        tile->setFocusPolicy(Qt::StrongFocus);
        tile->installEventFilter(this);
    }

    // A glyph shows what a button does; assistive technology hears it said.
    static const QHash<QString, QString> spoken = {
        {QStringLiteral("QLMButtonMoveLineUp"), QStringLiteral("Przesuń wiersz w górę")},
        {QStringLiteral("QLMButtonInsertLine"), QStringLiteral("Wstaw wiersz")},
        {QStringLiteral("QLMButtonDeleteLine"), QStringLiteral("Usuń wiersz")},
        {QStringLiteral("QLMButtonClearLine"), QStringLiteral("Wyczyść wiersz")},
        {QStringLiteral("QLMButtonMoveLineDown"), QStringLiteral("Przesuń wiersz w dół")},
        {QStringLiteral("QLMButtonCopy"), QStringLiteral("Kopiuj wiersz")},
        {QStringLiteral("QLMButtonUndo"), QStringLiteral("Cofnij")},
        {QStringLiteral("QLMButtonRedo"), QStringLiteral("Ponów")},
        {QStringLiteral("RectangleInverse"), QStringLiteral("Negatyw")},
        {QStringLiteral("RectangleDoubleWidth"), QStringLiteral("Podwójna szerokość")},
        {QStringLiteral("RectangleDoubleHeight"), QStringLiteral("Podwójna wysokość")},
        {QStringLiteral("RectangleBold"), QStringLiteral("Pogrubienie")},
        {QStringLiteral("RectangleLeftAlignment"), QStringLiteral("Do lewej")},
        {QStringLiteral("RectangleCenterAlignment"), QStringLiteral("Do środka")},
        {QStringLiteral("RectangleRightAlignment"), QStringLiteral("Do prawej")},
    };
    // HeaderTile used the glyph as the accessible name; the spoken name replaces it, and a tile
    // missing from the table keeps the glyph.
    for (TRectangle *tile : Tiles())
        tile->setAccessibleName(spoken.value(tile->objectName(), tile->accessibleName()));
    // Places a button of 34 on a grid with steps of 37 across and 34 down: column 3, row 1 lies at
    // 446 + 111 = 557 and 118 + 62 + 34 = 214. A name missing from the table is spoken as the
    // object name. The lambda needs no capture for x, a compile-time constant, or for the static
    // table.
    auto small = [this](const QString &name, const QString &symbol, int column, int row, auto handler) {
        TQLMButton *b = CreatorButton(StepBackground, name, symbol, 34);
        b->move(x + column * 37, LinesTop + 62 + row * 34);
        b->setAccessibleName(spoken.value(name, name));
        connect(b, &QAbstractButton::clicked, this, handler);
        return b;
    };
    QLMButtonMoveLineUp = small(QStringLiteral("QLMButtonMoveLineUp"), QStringLiteral("▲"), 0, 0,
                                [this] { QLMButtonMoveLineUpClick(); });
    QLMButtonInsertLine = small(QStringLiteral("QLMButtonInsertLine"), QStringLiteral("+"), 1, 0,
                                [this] { QLMButtonInsertLineClick(); });
    QLMButtonDeleteLine = small(QStringLiteral("QLMButtonDeleteLine"), QStringLiteral("−"), 2, 0,
                                [this] { QLMButtonDeleteLineClick(); });
    QLMButtonClearLine = small(QStringLiteral("QLMButtonClearLine"), QStringLiteral("∅"), 3, 0,
                               [this] { QLMButtonClearLineClick(); });
    QLMButtonMoveLineDown = small(QStringLiteral("QLMButtonMoveLineDown"), QStringLiteral("▼"), 0, 1,
                                  [this] { QLMButtonMoveLineDownClick(); });
    QLMButtonCopy =
        small(QStringLiteral("QLMButtonCopy"), QStringLiteral("❐"), 1, 1, [this] { QLMButtonCopyClick(); });
    QLMButtonUndo =
        small(QStringLiteral("QLMButtonUndo"), QStringLiteral("↶"), 2, 1, [this] { QLMButtonUndoClick(); });
    QLMButtonRedo =
        small(QStringLiteral("QLMButtonRedo"), QStringLiteral("↷"), 3, 1, [this] { QLMButtonRedoClick(); });

    // Places a button of the full column width below the small ones; row 0 is at 118 + 134 = 252
    // and row 3 at 354. The caption comes in as a pointer, because FCaptions keeps the address for
    // later translations.
    auto wide = [this](const QString &name, const QString *caption, int row, auto handler) {
        TQLMButton *b = CreatorButton(StepBackground, name, {}, 145);
        b->move(x, LinesTop + 134 + row * 34);
        FCaptions.Add([b](const QString &t) { b->SetText(t); }, caption);
        connect(b, &QAbstractButton::clicked, this, handler);
        return b;
    };
    QLMButtonClearHeader = wide(QStringLiteral("QLMButtonClearHeader"), &rstrHeaderTextClear, 0,
                                [this] { QLMButtonClearHeaderClick(); });
    QLMButtonReadFromDevice = wide(QStringLiteral("QLMButtonReadFromDevice"), &rstrHeaderTextReadFromDevice,
                                   1, [this] { QLMButtonReadFromDeviceClick(); });
    QLMButtonImportFromFile = wide(QStringLiteral("QLMButtonImportFromFile"), &rstrHeaderTextImportFromFile,
                                   2, [this] { QLMButtonImportFromFileClick(); });
    QLMButtonRestoreHeader = wide(QStringLiteral("QLMButtonRestoreHeader"), &rstrHeaderTextRestore, 3,
                                  [this] { QLMButtonRestoreHeaderClick(); });

    // The step's own back and next actions replace the base ones.
    disconnect(QLMButtonBack, &QAbstractButton::clicked, this, nullptr);
    // Left connected, the base action would run on the same click as the step's own. The call
    // removes whatever connects this signal to this object, so it has to stand before the new
    // connections.
    disconnect(QLMButtonNext, &QAbstractButton::clicked, this, nullptr);
    connect(QLMButtonBack, &QAbstractButton::clicked, this, [this] { QLMButtonBackClick(); });
    connect(QLMButtonNext, &QAbstractButton::clicked, this, [this] { QLMButtonNextClick(); });

    // Sets the first state of the buttons, which UpdateControls derives from the lines and the
    // undo position.
    CheckData();
}

// The child widgets are deleted later, by the QWidget base destructor, when this class's members
// are already gone. The edits therefore stop reporting to the filter here, and FLines is cleared.
TFiscalizationHeaderTextFrame::~TFiscalizationHeaderTextFrame()
{
    FLines = nullptr;
    for (QLineEdit *edit : Line)
        edit->removeEventFilter(this);
}

// The current line belongs to the previous header, so it is forgotten; a focus change or a key in
// an edit chooses a new one.
void TFiscalizationHeaderTextFrame::SetLines(THeaderLines *Lines)
{
    FLines = Lines;
    FCurrLine = nullptr;
}

// Index must be 0 to 9. The step keeps ownership of the controls, so the pointer is valid no
// longer than the step.
THeaderLineControls *TFiscalizationHeaderTextFrame::LineControls(int Index)
{
    return FLineControls[Index].get();
}

QList<TRectangle *> TFiscalizationHeaderTextFrame::Tiles() const
{
    return {RectangleInverse,       RectangleDoubleWidth,     RectangleDoubleHeight,  RectangleBold,
            RectangleLeftAlignment, RectangleCenterAlignment, RectangleRightAlignment};
}

void TFiscalizationHeaderTextFrame::AfterTranslation()
{
    FCaptions.Apply();
}

void TFiscalizationHeaderTextFrame::SetCreatorMode(TCreatorMode Value)
{
    // The base call comes first, because the lines below read FCreatorMode and not Value.
    TFiscalizationStepBasicFrame::SetCreatorMode(Value);
    QLMButtonReadFromDevice->setVisible(FCreatorMode != TCreatorMode::Offline);
    UpdateControls();
}

void TFiscalizationHeaderTextFrame::Edited()
{
    FModified = true;
}

// Handles the tiles first, then the ten edits. For the edits it observes and passes the event on,
// so normal typing still works; the one event it keeps back is Space, Return or Enter on a tile.
bool TFiscalizationHeaderTextFrame::eventFilter(QObject *Watched, QEvent *Event)
{
    if (auto *tile = qobject_cast<TRectangle *>(Watched); tile && Tiles().contains(tile)) {
        switch (Event->type()) {
        case QEvent::MouseButtonRelease:
            LineAttrsClick(tile);
            break;
        case QEvent::KeyPress: {
            const auto *key = static_cast<QKeyEvent *>(Event);
            // Enter on the numeric keypad carries the keypad modifier and must still count; with
            // Shift, Ctrl, Alt or the like the key is left to others.
            if (key->modifiers() & ~Qt::KeypadModifier)
                break;
            if (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                LineAttrsClick(tile);
                // The line's edit took the focus to show the line; the keyboard stays on the tile.
                tile->setFocus(Qt::OtherFocusReason);
                // The key has done its work and must go no further.
                return true;
            }
            break;
        }
        case QEvent::FocusIn:
        // Qt has already moved the focus when this event arrives, so the refresh sees the new
        // state and draws or removes the ring.
        case QEvent::FocusOut:
            RefreshHeaderTile(tile);
            break;
        default:
            break;
        }
        return TFiscalizationStepBasicFrame::eventFilter(Watched, Event);
    }
    auto *edit = qobject_cast<QLineEdit *>(Watched);
    if (!edit || !FLines)
        return TFiscalizationStepBasicFrame::eventFilter(Watched, Event);
    switch (Event->type()) {
    case QEvent::FocusIn: {
        // Tab passes over the lines on its way to the format tiles without choosing them: the tiles act on
        // the line chosen by a click, the arrows or a key typed.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(Event)->reason();
        // With no line chosen yet, Tab does choose one, as otherwise the tiles would have nothing
        // to act on.
        if (!FCurrLine || (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason))
            LineCanFocus(edit);
        break;
    }
    case QEvent::KeyPress: {
        // Tab leaves the line, so it neither chooses it nor changes the recorded caret position.
        const int key = static_cast<QKeyEvent *>(Event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
            break;
        // The key goes to this line; where the caret stood decides whether Backspace and Delete join.
        if (!FCurrLine ||
            FCurrLine->Controls() != FLineControls[std::find(Line, Line + 10, edit) - Line].get())
            LineCanFocus(edit);
        // Recorded at the press, because the edit has already handled the key by the release. With
        // the caret after A in "AB", Backspace removes A and leaves the caret at 0; judged at the
        // release, this would wrongly join the line with the one above. A selection also rules out
        // joining, as the key deletes the selected text.
        FKeyAtStart = edit->cursorPosition() == 0 && !edit->hasSelectedText();
        FKeyAtEnd = edit->cursorPosition() == edit->text().size() && !edit->hasSelectedText();
        break;
    }
    case QEvent::KeyRelease:
        // Line actions run on the release, after the edit has taken in the key, so the text they
        // read is up to date.
        FrameKeyUp(static_cast<QKeyEvent *>(Event)->key(), FKeyAtStart, FKeyAtEnd);
        break;
    default:
        break;
    }
    return TFiscalizationStepBasicFrame::eventFilter(Watched, Event);
}

// Makes the line behind Edit the current one and loads its format into the tiles. It is also
// called after a change to the current line, to bring tiles and move buttons back in step with the
// model.
void TFiscalizationHeaderTextFrame::LineCanFocus(QLineEdit *Edit)
{
    if (!FLines)
        return;
    const int index = int(std::find(Line, Line + 10, Edit) - Line);
    // The search gives 10 for an edit that is not one of the lines; that and an edit without a
    // model line change nothing.
    THeaderLine *line = index < 10 ? FLines->GetByEdit(FLineControls[index].get()) : nullptr;
    if (!line)
        return;
    FLines->DeactivateAllLines();
    FCurrLine = line;
    SetIsSelected(RectangleInverse, line->GetInverse());
    SetIsSelected(RectangleDoubleWidth, line->GetDoubleWidth());
    SetIsSelected(RectangleDoubleHeight, line->GetDoubleHeight());
    SetIsSelected(RectangleBold, line->GetBold());
    SetIsSelected(RectangleLeftAlignment, line->GetAlignment() == TTextAlign::Leading);
    SetIsSelected(RectangleCenterAlignment, line->GetAlignment() == TTextAlign::Center);
    SetIsSelected(RectangleRightAlignment, line->GetAlignment() == TTextAlign::Trailing);
    for (TRectangle *tile : Tiles())
        RefreshHeaderTile(tile);
    // The first line cannot move up and the last cannot move down.
    QLMButtonMoveLineUp->setEnabled(FLines->IndexOf(line) > 0);
    QLMButtonMoveLineDown->setEnabled(FLines->IndexOf(line) < FLines->Count() - 1);
    FLines->ActivateLine(line);
}

// Toggles a format tile and carries its new state to the current line, then reads the tiles back
// from the line and stores a snapshot.
void TFiscalizationHeaderTextFrame::LineAttrsClick(TRectangle *Tile)
{
    // Bold and double width exclude each other: selecting one first clicks the other off.
    if (!GetIsSelected(Tile)) {
        // With bold on, a click on double width first runs this method for bold, which clears it
        // on the line and stores its own snapshot. The nested call finds its tile selected, skips
        // this block and so goes no deeper.
        if (Tile == RectangleDoubleWidth && GetIsSelected(RectangleBold))
            LineAttrsClick(RectangleBold);
        else if (Tile == RectangleBold && GetIsSelected(RectangleDoubleWidth))
            LineAttrsClick(RectangleDoubleWidth);
    }
    Toggle(Tile);
    RefreshHeaderTile(Tile);
    // Without a current line the tile has changed in looks alone; its state is replaced when a
    // line is chosen.
    if (!FCurrLine || !FLines)
        return;
    // Clicking the alignment already in force toggles its tile off. The line's alignment is then
    // left as it is, and LineCanFocus below selects the tile again, so one alignment stays chosen.
    // When another is clicked, the same call clears the old tile.
    const bool selected = GetIsSelected(Tile);
    if (Tile == RectangleInverse)
        FCurrLine->SetInverse(selected);
    else if (Tile == RectangleDoubleWidth)
        FCurrLine->SetDoubleWidth(selected);
    else if (Tile == RectangleDoubleHeight)
        FCurrLine->SetDoubleHeight(selected);
    else if (Tile == RectangleBold)
        FCurrLine->SetBold(selected);
    else if (selected)
        FCurrLine->SetAlignment(Tile == RectangleLeftAlignment     ? TTextAlign::Leading
                                : Tile == RectangleCenterAlignment ? TTextAlign::Center
                                                                   : TTextAlign::Trailing);
    FLines->Update();
    LineCanFocus(Line[FLines->IndexOf(FCurrLine)]);
    Edited();
    StoreInUndoBuffer();
}

// Acts on the current line after a key release; AtStart and AtEnd tell where the caret stood at
// the press. Keys that join, split or change lines return early, and joining and splitting store
// their own snapshots.
void TFiscalizationHeaderTextFrame::FrameKeyUp(int Key, bool AtStart, bool AtEnd)
{
    if (!FLines || !FCurrLine)
        return;
    const int index = FLines->IndexOf(FCurrLine);
    switch (Key) {
    case Qt::Key_Backspace:
        if (AtStart) {
            // The first line has no prior one, so Backspace at its start does nothing here.
            if (THeaderLine *prior = FLines->GetPrior(FCurrLine))
                ConcatLines(prior, FCurrLine);
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        SplitLine(FCurrLine);
        return;
    case Qt::Key_PageUp:
        FocusLine(FLines->Items(0), -1);
        return;
    case Qt::Key_PageDown:
        FocusLine(FLines->Items(FLines->Count() - 1), -1);
        return;
    case Qt::Key_Up:
        // No wrapping: Up on the first line and Down on the last leave the line as it is.
        if (index > 0)
            FocusLine(FLines->Items(index - 1), -1);
        return;
    case Qt::Key_Down:
        if (index + 1 < FLines->Count())
            FocusLine(FLines->Items(index + 1), -1);
        return;
    case Qt::Key_Delete:
        if (AtEnd) {
            if (THeaderLine *next = FLines->GetNext(FCurrLine))
                ConcatLines(FCurrLine, next);
            return;
        }
        break;
    default:
        break;
    }
    // For other keys the words are brought up to the typed text before the snapshot is taken. A
    // key that changed nothing, such as Shift, adds no snapshot, as equal ones are not stored
    // twice.
    FCurrLine->RefreshWords();
    StoreInUndoBuffer();
}

// Moves the keyboard focus and the current line to Target; a negative Caret leaves the caret where
// the edit has it, and a line outside the header is ignored.
void TFiscalizationHeaderTextFrame::FocusLine(THeaderLine *Target, int Caret)
{
    const int index = FLines->IndexOf(Target);
    if (index < 0)
        return;
    QLineEdit *edit = Line[index];
    edit->setFocus();
    // Called directly, because an edit that already has the focus gets no FocusIn event, for
    // example after a join with the next line.
    LineCanFocus(edit);
    edit->deselect();
    if (Caret >= 0)
        edit->setCursorPosition(Caret);
}

// Moves the text behind the caret to a new line below, keeping each word's information type. The
// last line has no line below it, so it cannot be split.
void TFiscalizationHeaderTextFrame::SplitLine(THeaderLine *Line1)
{
    if (!FLines)
        return;
    const int index = FLines->IndexOf(Line1);
    if (index < 0 || index + 1 >= FLines->Count())
        return;
    THeaderLine *line2 = FLines->Items(index + 1);
    // The moved words are added to line2 further down, which counts on line2 being the blank line
    // once the insert is done.
    FLines->InsertLine(line2);

    QLineEdit *edit = Line[index];
    const QString moved = edit->text().mid(edit->cursorPosition()).trimmed();
    // Typed text may not have reached the words yet; they have to match it before they are
    // divided.
    if (Line1->GetText() != Line1->Words().GetText())
        Line1->ExtractWords();

    THeaderLineWords &words = Line1->Words();
    // Walking from the last word, the first word W whose text with the words behind it is longer than the
    // moved text holds the caret (or lies before it): what follows W goes to the new line.
    QString after;
    int split = -1; // the last word that stays; -1 when every word moves
    // With "ALFA BETA GAMMA" and the caret after "BE", the moved text is "TA GAMMA", 8 long. GAMMA
    // (5) fits; "BETA GAMMA" (10) does not, so BETA is the word holding the caret.
    for (int j = words.Count() - 1; j >= 0; --j) {
        THeaderLineWord *w = words[j];
        const QString joined = after.isEmpty() ? w->Text() : w->Text() + QLatin1Char(' ') + after;
        if (joined.size() > moved.size()) {
            // False when the caret is between words: what follows W is then the whole moved text
            // and W stays uncut.
            if (after.size() < moved.size()) {
                // In the example 8 - 5 = 3 characters, "TA ", trimmed to "TA". BETA becomes BE,
                // and TA is inserted behind it with the same information type, so split = 1 keeps
                // ALFA and BE.
                const QString tail = moved.left(moved.size() - after.size()).trimmed();
                w->SetText(w->Text().left(w->Text().size() - tail.size()));
                words.Insert(j + 1, std::make_unique<THeaderLineWord>(&words, tail, w->InformationType()));
            }
            split = j;
            break;
        }
        after = joined;
    }
    // Not met for an empty line, which has no words to divide; the inserted blank line is then the
    // whole effect. With the caret at the start of a text, split is -1 but the moved text is not
    // empty, so the words all move.
    if (split >= 0 || !moved.isEmpty()) {
        THeaderLineWords &target = line2->Words();
        THeaderLineWords kept(Line1);
        for (int j = 0; j < words.Count(); ++j) {
            THeaderLineWord *w = words[j];
            (j <= split ? kept : target).Add(w->Text(), w->InformationType());
        }
        // After the swap, words still names the list of Line1, which now holds just the kept
        // words, so the text set next is the first half.
        words.Swap(kept);
        Line1->SetText(words.GetText());
        line2->SetText(target.GetText());
    }
    FLines->Update();
    FocusLine(line2, 0);
    Edited();
    StoreInUndoBuffer();
}

// Appends Line2 to Line1 and removes Line2. FrameKeyUp passes neighbours, the upper one first.
void TFiscalizationHeaderTextFrame::ConcatLines(THeaderLine *Line1, THeaderLine *Line2)
{
    if (!FLines || !Line1 || !Line2)
        return;
    // Taken before the text grows: "ALFA" and "BETA" give "ALFA BETA" with the caret at 4 + 1 = 5,
    // just before BETA.
    const int caret = int(Line1->GetText().size()) + 1;
    Line1->SetText(Line1->GetText() + QLatin1Char(' ') + Line2->GetText());
    // The words are copied with their information types, and before DeleteLine, while Line2 still
    // has its content.
    for (int j = 0; j < Line2->Words().Count(); ++j)
        Line1->Words().Add(Line2->Words()[j]->Text(), Line2->Words()[j]->InformationType());
    FLines->DeleteLine(Line2);
    FocusLine(Line1, caret);
    Edited();
    StoreInUndoBuffer();
}

void TFiscalizationHeaderTextFrame::QLMButtonClearHeaderClick()
{
    if (!FLines)
        return;
    FLines->Reset();
    // Going down to index 0 leaves the first line current, with the tiles showing its format.
    for (int i = 9; i >= 0; --i)
        LineCanFocus(Line[i]);
    Edited();
    StoreInUndoBuffer();
}

// Common course of the line buttons: runs Operation on the current line, makes the line it returns
// current, marks the step modified and stores a snapshot. Operation has to return a line of this
// header, as its index selects the edit. It is a plain function pointer, so the lambdas passed in
// cannot capture anything.
void TFiscalizationHeaderTextFrame::LineOperation(THeaderLine *(*Operation)(THeaderLines &, THeaderLine *))
{
    if (!FLines || !FCurrLine)
        return;
    THeaderLine *current = Operation(*FLines, FCurrLine);
    LineCanFocus(Line[FLines->IndexOf(current)]);
    Edited();
    StoreInUndoBuffer();
}

void TFiscalizationHeaderTextFrame::QLMButtonInsertLineClick()
{
    LineOperation([](THeaderLines &lines, THeaderLine *line) {
        lines.InsertLine(line);
        return line;
    });
}

void TFiscalizationHeaderTextFrame::QLMButtonDeleteLineClick()
{
    LineOperation([](THeaderLines &lines, THeaderLine *line) {
        lines.DeleteLine(line);
        return line;
    });
}

void TFiscalizationHeaderTextFrame::QLMButtonClearLineClick()
{
    LineOperation([](THeaderLines &lines, THeaderLine *line) {
        lines.ClearLine(line);
        return line;
    });
}

void TFiscalizationHeaderTextFrame::QLMButtonMoveLineUpClick()
{
    // The model returns the line that is to be current after the move, unlike insert, delete and
    // clear, which stay with the line they were given.
    LineOperation([](THeaderLines &lines, THeaderLine *line) { return lines.MoveLineUp(line); });
}

void TFiscalizationHeaderTextFrame::QLMButtonMoveLineDownClick()
{
    LineOperation([](THeaderLines &lines, THeaderLine *line) { return lines.MoveLineDown(line); });
}

void TFiscalizationHeaderTextFrame::QLMButtonCopyClick()
{
    if (!FLines)
        return;
    FLines->ImportFromClipboard();
    Edited();
    StoreInUndoBuffer();
}

void TFiscalizationHeaderTextFrame::QLMButtonImportFromFileClick()
{
    TCreatorFileDialog dialog;
    dialog.Title = rstrImportHeaderDialogTitle;
    dialog.Filter = rstrImportHeaderDialogFilter;
    dialog.DefaultSuffix = QStringLiteral("txt");
    const QString fileName = ChooseCreatorFile(dialog);
    // An empty name, as after a cancelled dialog, leaves the header as it was.
    if (!fileName.isEmpty())
        ImportFromFile(fileName);
}

// Returns true when the text was imported. A file with a whole header sequence is refused with a
// message before anything changes, since this step takes the text alone.
bool TFiscalizationHeaderTextFrame::ImportFromFile(const QString &FileName)
{
    if (!FLines)
        return false;
    if (THeaderLines::IsSequenceFile(FileName)) {
        ShowError(QString(rstrHeaderSequenceNotAcceptedHere)
                      .replace(QStringLiteral("%s"), QLMButtonImportFromFile->Text().trimmed()));
        return false;
    }
    FLines->ImportFromTextFile(FileName);
    Edited();
    StoreInUndoBuffer();
    return true;
}

// Reads the header from the device into FLines. A failed read raises an exception before the step
// is marked modified or a snapshot is stored.
void TFiscalizationHeaderTextFrame::QLMButtonReadFromDeviceClick()
{
    if (!FLines)
        throw EHeaderLinesObjectNotAssigned(rstrHeaderLinesObjectNotAssigned);
    // Declared before the reader, so it is destroyed after it: the link stays taken as long as the
    // reader may use it, and is given back also when an exception is raised.
    THeaderLinkScope link;
    TFiscalPrinterHeaderReader reader(link.Communication(), FLines);
    if (!reader.Execute())
        throw ECanNotReadHeaderLinesFromDevice(rstrCanNotReadHeaderLinesFromDevice);
    Edited();
    StoreInUndoBuffer();
}

void TFiscalizationHeaderTextFrame::QLMButtonRestoreHeaderClick()
{
    if (FUndoBuffer.isEmpty())
        return;
    // Goes to the first snapshot, the one taken by ResetUndoBuffer. The later ones stay in the
    // buffer, so Redo can step forward again.
    FUndoBufferPos = 0;
    RestoreFromUndoBuffer();
    Edited();
}

void TFiscalizationHeaderTextFrame::QLMButtonUndoClick()
{
    if (FUndoBufferPos <= 0)
        return;
    // Just the position moves and no snapshot is stored, which would cut off the steps that Redo
    // needs.
    --FUndoBufferPos;
    RestoreFromUndoBuffer();
    Edited();
}

void TFiscalizationHeaderTextFrame::QLMButtonRedoClick()
{
    if (FUndoBufferPos >= FUndoBuffer.size() - 1)
        return;
    ++FUndoBufferPos;
    RestoreFromUndoBuffer();
    Edited();
}

void TFiscalizationHeaderTextFrame::QLMButtonBackClick()
{
    if (FLines) {
        // Validation comes before leaving: should it raise an exception, the step stays open. The
        // words are refreshed for the step that follows.
        FLines->Validate(true);
        FLines->RefreshWords();
    }
    PrevStep();
}

void TFiscalizationHeaderTextFrame::QLMButtonNextClick()
{
    if (FLines) {
        FLines->Validate(true);
        FLines->RefreshWords();
        FLines->Update();
    }
    NextStep();
}

// The header in the byte form that the reader can parse again. The writer gets no link, so nothing
// is sent. FLines must be set; StoreInUndoBuffer checks that before calling.
QByteArray TFiscalizationHeaderTextFrame::Snapshot() const
{
    TFiscalPrinterHeaderWriter writer(nullptr, FLines);
    return writer.GetRequest();
}

// Starts the history anew with the present header at position 0, the state that the restore button
// returns to. With no lines assigned the buffer stays empty and the position is -1.
void TFiscalizationHeaderTextFrame::ResetUndoBuffer()
{
    FUndoBuffer.clear();
    FUndoBufferPos = -1;
    StoreInUndoBuffer();
}

void TFiscalizationHeaderTextFrame::StoreInUndoBuffer()
{
    if (!FLines)
        return;
    const QByteArray snapshot = Snapshot();
    // A new edit after undo ends the old future. With four snapshots and the position at 1,
    // numbers 2 and 3 are dropped, the new one becomes number 2 and the position moves to 2.
    while (FUndoBuffer.size() > FUndoBufferPos + 1)
        FUndoBuffer.removeLast();
    if (FUndoBuffer.isEmpty() || FUndoBuffer.value(FUndoBufferPos) != snapshot)
        FUndoBuffer.append(snapshot);
    FUndoBufferPos = int(FUndoBuffer.size()) - 1;
    UpdateControls();
}

void TFiscalizationHeaderTextFrame::RestoreFromUndoBuffer()
{
    if (!FLines || FUndoBufferPos < 0 || FUndoBufferPos >= FUndoBuffer.size())
        return;
    // Constructing the reader with a snapshot is what fills the lines; there is no link and no
    // Execute call.
    TFiscalPrinterHeaderReader reader(nullptr, FLines, FUndoBuffer[FUndoBufferPos]);
    // The current line may have come back with another format, so the tiles are read again.
    if (FCurrLine)
        LineCanFocus(Line[FLines->IndexOf(FCurrLine)]);
    UpdateControls();
}

// Takes both flags from the lines, so a test printout is not required before going on. Without
// lines neither flag is set and Next is disabled.
void TFiscalizationHeaderTextFrame::CheckData()
{
    const bool prepared = FLines && FLines->GetPrepared();
    SetIsPrepared(prepared);
    SetIsCompleted(prepared);
    UpdateControls();
}

void TFiscalizationHeaderTextFrame::UpdateControls()
{
    QLMButtonUndo->setEnabled(FUndoBufferPos > 0);
    // With an empty buffer the position is -1 and size - 1 is -1 too, so Redo is disabled.
    QLMButtonRedo->setEnabled(FUndoBufferPos < FUndoBuffer.size() - 1);
    QLMButtonBack->setEnabled(true);
    // No test printout while data are edited or prepared without a device.
    QLMButtonSend->setVisible(FCreatorMode != TCreatorMode::Edit && FCreatorMode != TCreatorMode::Offline);
    QLMButtonSend->setEnabled(GetIsPrepared());
    QLMButtonNext->setEnabled(GetIsPrepared() && GetIsCompleted());
}

void TFiscalizationHeaderTextFrame::SendData()
{
    if (!FLines)
        throw EHeaderLinesObjectNotAssigned(rstrHeaderLinesObjectNotAssigned);
    // Prepared without a device, the step prints nothing: it checks the line lengths only.
    if (FCreatorMode == TCreatorMode::Offline) {
        FLines->Validate(true);
        SetIsCompleted(true);
        UpdateControls();
        return;
    }
    // The length has to be set before Validate, which checks the lines against it. The branch
    // without a device keeps the length already set.
    FLines->SetLineLength(GetLineLength());
    FLines->Validate(true);
    {
        THeaderLinkScope link;
        TFiscalPrinterHeaderWriter writer(link.Communication(), FLines);
        // The exception leaves before the step is marked completed; the scope gives the link back
        // in either case.
        if (!writer.ExecuteTestPrintout())
            throw ECanNotWriteHeaderToDevice(rstrCanNotWriteHeaderToDevice);
    }
    SetIsCompleted(true);
    UpdateControls();
}

void TFiscalizationHeaderTextFrame::ClearData()
{
    NIP->clear();
    if (FLines)
        FLines->Reset();
    TFiscalizationStepBasicFrame::ClearData();
}

void TFiscalizationHeaderTextFrame::SaveData(TIniFile &IniFile, const QString &Section)
{
    TFiscalizationStepBasicFrame::SaveData(IniFile, Section);
    SaveEdit(IniFile, Section, NIP);
    if (FLines)
        FLines->SaveToIniFile(IniFile, Section);
}

void TFiscalizationHeaderTextFrame::LoadData(TIniFile &IniFile, const QString &Section)
{
    TFiscalizationStepBasicFrame::LoadData(IniFile, Section);
    LoadEdit(IniFile, Section, NIP);
    if (FLines) {
        FLines->LoadFromIniFile(IniFile, Section);
        FLines->Update();
    }
    // Freshly loaded data count as unmodified, so the flag is cleared after the lines have been
    // filled.
    FModified = false;
    // Runs last, so the prepared and completed flags follow from the lines just loaded.
    CheckData();
}
