/*
 * Builds and fills a read-only summary page: widgets are created once in the constructor, and
 * TransferData copies the current values of the other step frames into them. Three sections (logo,
 * header, tax rates) sit in panels that a click or a key opens and closes; eventFilter routes the
 * input to the section's click method, which closes an open neighbour and then calls Expand.
 * Whether a panel is open is stored only in the enabled flag of its drop shadow. The NIP field
 * alone decides whether the step counts as ready, so CheckData has to run after each change to it.
 */
#include "Frame.Creator.VerificationFrame.h"

#include "Creator.Controls.h"
#include "FiscalPrinter.ErrorList.h"
#include "FiscalPrinter.TaxRates.h"
#include "Frame.Creator.GraphicLogoFrame.h"
#include "Frame.Creator.HeaderDataFrame.h"
#include "Frame.Creator.HeaderTextFrame.h"
#include "Frame.Creator.ServiceFrame.h"
#include "Frame.Creator.TaxOfficeFrame.h"
#include "Frame.Creator.TaxRatesFrame.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextBlock>
#include <QtMath>

// TransferData passes the letter first and the rate text second, so a translation has to keep the
// two placeholders in that order.
QString rstrPTU = QStringLiteral("Stawka %s: %s");
QString rstrVerificationTitle = QStringLiteral("Weryfikacja wprowadzonych danych");
QString rstrVerificationGraphicLogo = QStringLiteral("Nagłówek graficzny:");
QString rstrVerificationTextHeader = QStringLiteral("Nagłówek tekstowy:");
QString rstrVerificationNIP = QStringLiteral("NIP podatnika:");
QString rstrVerificationTaxRates = QStringLiteral("Stawki PTU:");
QString rstrVerificationTaxOffice = QStringLiteral("Urząd Skarbowy:");
QString rstrVerificationService = QStringLiteral("Dane serwisu:");
QString rstrVerificationServiceman = QStringLiteral("Dane serwisanta:");

namespace {

constexpr int PanelTop = 90;
// Content starts 2 pixels under the caption, at y = 28; Expand reads that position back from the
// content widget when it works out the open height.
constexpr int CaptionHeight = 26;
// The rates' memo: its margin round the text.
constexpr int TaxRatesMargin = 2;
// Equal to the width and height written in the SVG of ExpandIconSvg, so the picture fills the icon
// widget without scaling.
constexpr int IconSize = 20;
const QString Separator = QStringLiteral("   ");

// A rounded square in the creator's blue with a white chevron, down to expand, up to collapse.
QString ExpandIconSvg(bool Expanded)
{
    // The y axis of SVG points down: the middle point at 8 lies above the ends at 13 and gives an
    // upward chevron, and the swapped numbers give a downward one.
    const QString chevron =
        Expanded ? QStringLiteral("M5 13 L10 8 L15 13") : QStringLiteral("M5 8 L10 13 L15 8");
    return QStringLiteral(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\" viewBox=\"0 0 20 20\">"
               "<rect x=\"0\" y=\"0\" width=\"20\" height=\"20\" rx=\"4\" ry=\"4\" fill=\"#104781\"/>"
               "<path d=\"%1\" fill=\"none\" stroke=\"#FFFFFF\" stroke-width=\"2.2\" "
               "stroke-linecap=\"round\" stroke-linejoin=\"round\"/></svg>")
        .arg(chevron);
}

// Makes one collapsible section and hands back its shadow and icon through the reference
// parameters, so the caller's members are set by the call. All the objects are children of the
// panel and go with it.
TQLMGroup *SectionPanel(QWidget *Parent, const QString &Name, const QRect &Geometry,
                        QGraphicsDropShadowEffect *&Shadow, TQLMImage *&Icon, const QString &IconName)
{
    auto *panel = new TQLMGroup(Parent);
    panel->setObjectName(Name);
    panel->setGeometry(Geometry);
    panel->setCursor(Qt::PointingHandCursor);
    // Reachable by Tab; Space or Enter expands it as a click does.
    panel->setFocusPolicy(Qt::StrongFocus);
    Shadow = new QGraphicsDropShadowEffect(panel);
    Shadow->setObjectName(Name + QStringLiteral("Shadow"));
    Shadow->setBlurRadius(16);
    Shadow->setOffset(3, 3);
    Shadow->setColor(QColor(0, 0, 0, 160));
    // A disabled shadow means collapsed, so a new panel starts closed.
    Shadow->setEnabled(false);
    panel->setGraphicsEffect(Shadow);
    Icon = new TQLMImage(panel);
    Icon->setObjectName(IconName);
    Icon->SetCanChangeColor(false);
    Icon->SetHitTest(false);
    // Placed once, 6 pixels from the right edge: x is 244 in a panel 270 wide. Expand changes only
    // a panel's height, so the icon stays in its corner.
    Icon->setGeometry(Geometry.width() - IconSize - 6, 4, IconSize, IconSize);
    return panel;
}

TQLMLabel *ValueLabel(QWidget *Parent, const QString &Name, const QRect &Geometry)
{
    TQLMLabel *label = CreatorLabel(Parent, Name, {}, 10, true);
    label->setGeometry(Geometry);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

TFiscalizationVerificationFrame::TFiscalizationVerificationFrame(QWidget *parent)
    : TFiscalizationStepBasicFrame(parent)
{
    setObjectName(QStringLiteral("FiscalizationVerificationFrame"));
    QLMButtonSend->hide();
    // The collapsed logo and tax-rate panels hold the caption and four whole lines of rates (A to D), the
    // fifth starting at their edge; what lies under them moves down by what they grew.
    const int SmallPanelHeight =
        CaptionHeight + 2 + TaxRatesMargin + 4 * qCeil(QFontMetricsF(QLMFont(10)).lineSpacing());
    // 70 is the panel height the positions further down are based on. With a rounded line spacing
    // of 17 the panel is 26 + 2 + 2 + 68 = 98 high and Below is 28, so the header panel starts at
    // 90 + 28 + 80 = 198, ten pixels under the logo's bottom edge at 188. With a spacing of 10 or
    // less Below stays 0.
    const int Below = std::max(0, SmallPanelHeight - 70);

    // The logo: a small panel left of the tax rates, the preview drawn pixel for pixel.
    GraphicLogoBackground = SectionPanel(
        StepBackground, QStringLiteral("GraphicLogoBackground"), QRect(20, PanelTop, 270, SmallPanelHeight),
        GraphicLogoBackgroundShadow, QLMImageGraphicLogoExpand, QStringLiteral("QLMImageGraphicLogoExpand"));
    Image = new TGraphicLogoPreview(GraphicLogoBackground);
    Image->setObjectName(QStringLiteral("Image"));
    // At 28 + 132 the preview ends below a collapsed panel of 98; a child widget is clipped to its
    // parent, so the rest shows only when the panel is opened.
    Image->setGeometry(8, CaptionHeight + 2, 254, 132);

    TaxRatesBackground = SectionPanel(StepBackground, QStringLiteral("TaxRatesBackground"),
                                      QRect(310, PanelTop, 270, SmallPanelHeight), TaxRatesBackgroundShadow,
                                      QLMImageTaxRatesExpand, QStringLiteral("QLMImageTaxRatesExpand"));
    TaxRates = new QPlainTextEdit(TaxRatesBackground);
    TaxRates->setObjectName(QStringLiteral("TaxRates"));
    TaxRates->setReadOnly(true);
    // The keyboard focus stays with the panel, which is the widget the event filter handles key
    // presses for.
    TaxRates->setFocusPolicy(Qt::NoFocus);
    TaxRates->setFrameShape(QFrame::NoFrame);
    TaxRates->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TaxRates->setFont(QLMFont(10));
    TaxRates->document()->setDocumentMargin(TaxRatesMargin);
    // Room for seven lines of 18 pixels plus 8, that is 134. The height is fixed and there is no
    // scroll bar, so a larger font or more rates need a larger value here.
    TaxRates->setGeometry(8, CaptionHeight + 2, 254, 7 * 18 + 8);
    // A text edit shows its text in a viewport with a cursor of its own, so the hand set on the
    // panel would not appear over the rates.
    TaxRates->viewport()->setCursor(Qt::PointingHandCursor);

    // The header: the line block of the header text step's width, lines shown down to the last text.
    TextHeaderBackground = SectionPanel(
        StepBackground, QStringLiteral("TextHeaderBackground"), QRect(20, PanelTop + Below + 80, 560, 100),
        TextHeaderBackgroundShadow, QLMImageHeaderExpand, QStringLiteral("QLMImageHeaderExpand"));
    TextHeaderLinesBackground = new QWidget(TextHeaderBackground);
    TextHeaderLinesBackground->setObjectName(QStringLiteral("TextHeaderLinesBackground"));
    // Centred in the panel, as (560 - 380) / 2 is 90. The height starts at 0 and TransferData sets
    // it to the sum of the visible lines.
    TextHeaderLinesBackground->setGeometry(90, CaptionHeight + 2, 380, 0);
    for (int i = 0; i < 10; ++i) {
        // The number is padded to two digits, giving Line01 to Line10.
        const QString name = QStringLiteral("Line%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        LineBackground[i] = new TRectangle(TextHeaderLinesBackground);
        LineBackground[i]->setObjectName(name + QStringLiteral("Background"));
        LineBackground[i]->SetStroke({TBrushKind::None, QLMBlack});
        LineBackground[i]->hide();
        Line[i] = new QLineEdit(LineBackground[i]);
        Line[i]->setObjectName(name);
        Line[i]->setReadOnly(true);
        Line[i]->setFrame(false);
        Line[i]->setFocusPolicy(Qt::NoFocus);
        // Without this the edit would take the mouse for selecting text, and a click on a header
        // line would not reach the watched widgets beneath it.
        Line[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    NIPCaption = CreatorLabel(StepBackground, QStringLiteral("NIPCaption"), {}, 10);
    NIPCaption->setGeometry(20, PanelTop + Below + 190, 150, 24);
    NIP = new QLineEdit(StepBackground);
    NIP->setObjectName(QStringLiteral("NIP"));
    NIP->setAccessibleName(QStringLiteral("NIP podatnika"));
    NIP->setReadOnly(true);
    // A validator restricts typing, not setText, so the number copied by TransferData is shown
    // exactly as the source step holds it.
    NIP->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), NIP));
    NIP->setGeometry(170, PanelTop + Below + 188, 160, 26);

    SelectedTaxOfficeCaption =
        CreatorLabel(StepBackground, QStringLiteral("SelectedTaxOfficeCaption"), {}, 10);
    SelectedTaxOfficeCaption->setGeometry(20, PanelTop + Below + 222, 150, 24);
    SelectedTaxOfficeCaption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SelectedTaxOffice = ValueLabel(StepBackground, QStringLiteral("SelectedTaxOffice"),
                                   QRect(170, PanelTop + Below + 222, 410, 40));
    ServiceCaption = CreatorLabel(StepBackground, QStringLiteral("ServiceCaption"), {}, 10);
    ServiceCaption->setGeometry(20, PanelTop + Below + 264, 150, 24);
    ServiceCaption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Service =
        ValueLabel(StepBackground, QStringLiteral("Service"), QRect(170, PanelTop + Below + 264, 410, 24));
    ServicemanCaption = CreatorLabel(StepBackground, QStringLiteral("ServicemanCaption"), {}, 10);
    ServicemanCaption->setGeometry(20, PanelTop + Below + 292, 150, 24);
    ServicemanCaption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Serviceman =
        ValueLabel(StepBackground, QStringLiteral("Serviceman"), QRect(170, PanelTop + Below + 292, 410, 24));

    // The tax rates are watched through their viewport because that is the widget which receives
    // the mouse events. A widget added here also needs a branch in eventFilter, or its clicks fall
    // through.
    for (QWidget *clickable : std::initializer_list<QWidget *>{
             GraphicLogoBackground, Image, TextHeaderBackground, TextHeaderLinesBackground,
             TaxRatesBackground, TaxRates->viewport()})
        clickable->installEventFilter(this);
    for (TQLMImage *icon : {QLMImageGraphicLogoExpand, QLMImageHeaderExpand, QLMImageTaxRatesExpand})
        SetExpandIcon(icon, false);

    // Both calls touch widgets made above, so they have to stay at the end. ClearData also writes
    // the first set of undefined rates and sets the initial ready state through CheckData.
    AfterTranslation();
    ClearData();
}

void TFiscalizationVerificationFrame::AfterTranslation()
{
    TFiscalizationStepBasicFrame::AfterTranslation();
    StepTitle->SetText(rstrVerificationTitle);
    GraphicLogoBackground->SetCaptionText(rstrVerificationGraphicLogo);
    TextHeaderBackground->SetCaptionText(rstrVerificationTextHeader);
    TaxRatesBackground->SetCaptionText(rstrVerificationTaxRates);
    NIPCaption->SetText(rstrVerificationNIP);
    NIP->setPlaceholderText(rstrHeaderDataNIPPrompt);
    SelectedTaxOfficeCaption->SetText(rstrVerificationTaxOffice);
    ServiceCaption->SetText(rstrVerificationService);
    ServicemanCaption->SetText(rstrVerificationServiceman);
}

// Turns a left click or a Space, Return or Enter press on a watched widget into the click of its
// section. Other events, and objects outside the three sections, go on to the base class.
bool TFiscalizationVerificationFrame::eventFilter(QObject *Watched, QEvent *Event)
{
    // Reports whether the watched object belongs to a section. On true the filter consumes the
    // event; otherwise a click on the logo picture would travel on to its parent panel, which is
    // watched too, and toggle the section a second time.
    const auto click = [&]() -> bool {
        if (Watched == GraphicLogoBackground || Watched == Image)
            GraphicLogoBackgroundClick();
        else if (Watched == TextHeaderBackground || Watched == TextHeaderLinesBackground)
            TextHeaderBackgroundClick();
        else if (Watched == TaxRatesBackground || Watched == TaxRates->viewport())
            TaxRatesBackgroundClick();
        else
            return false;
        return true;
    };
    switch (Event->type()) {
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(Event)->button() == Qt::LeftButton && click())
            return true;
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(Event)->key();
        // Key_Return is the main keyboard's key and Key_Enter the one on the numeric keypad.
        if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && click())
            return true;
        break;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // A panel with the keyboard focus shows its marked border.
        if (auto *panel = qobject_cast<TQLMGroup *>(Watched))
            panel->SetIsMarked(Event->type() == QEvent::FocusIn);
        // The event is not consumed, so the widget still does its own focus handling.
        break;
    default:
        break;
    }
    return TFiscalizationStepBasicFrame::eventFilter(Watched, Event);
}

void TFiscalizationVerificationFrame::SetExpandIcon(TQLMImage *Icon, bool Expanded)
{
    Icon->SetSVGText(ExpandIconSvg(Expanded));
}

// Valid for the shadows made by SectionPanel; anything else that enabled or disabled such a shadow
// would change the section's state without changing its geometry.
bool TFiscalizationVerificationFrame::IsExpanded(const QGraphicsDropShadowEffect *Shadow) const
{
    return Shadow->isEnabled();
}

// The values are copies, so a later edit in another step shows only after the next call. The
// references are QPointers and turn null when a step is destroyed, so the checks cover that case
// as well as a reference never set.
void TFiscalizationVerificationFrame::TransferData()
{
    // 1. The logo: the device bitmap the logo step sends.
    if (FGraphicLogoFrame) {
        const QImage *bitmap = FGraphicLogoFrame->GetDeviceBitmap();
        // Without a bitmap an empty image is set, which replaces the logo of an earlier visit.
        Image->SetBitmap(bitmap ? *bitmap : QImage());
    }

    // 2. The header: from the tenth line up, a line shows when it or a line below it has text.
    if (FHeaderTextFrame) {
        int blockHeight = 0;
        bool shown = false;
        for (int i = 9; i >= 0; --i) {
            const QLineEdit *source = FHeaderTextFrame->Line[i];
            const TRectangle *sourceBackground = FHeaderTextFrame->LineBackground[i];
            Line[i]->setFont(source->font());
            Line[i]->setAlignment(source->alignment());
            Line[i]->setStyleSheet(source->styleSheet());
            Line[i]->setText(source->text());
            Line[i]->setGeometry(source->geometry());
            LineBackground[i]->SetFill(sourceBackground->Fill());
            LineBackground[i]->resize(sourceBackground->width(), sourceBackground->height());
            shown = shown || !source->text().isEmpty();
            LineBackground[i]->setVisible(shown);
            if (shown)
                blockHeight += sourceBackground->height();
        }
        // A second pass from the top stacks the visible lines, since their positions depend on the
        // heights of those above. isHidden is the right test here: isVisible would also be false
        // for each line while the step itself is not on screen.
        int top = 0;
        for (TRectangle *background : LineBackground)
            if (!background->isHidden()) {
                background->move(0, top);
                top += background->height();
            }
        // Expand measures this height when the section is opened, so it has to match the stacked
        // lines.
        TextHeaderLinesBackground->resize(TextHeaderLinesBackground->width(), blockHeight);
        // The number comes from the header text step, not from the header data step. If that
        // reference is missing, the old number stays and so does the ready state based on it.
        NIP->setText(FHeaderTextFrame->NIP->text());
    }

    // 3. The tax rates, one line per letter.
    if (FTaxRatesFrame) {
        const auto editors = FTaxRatesFrame->Editors();
        // Index 0 becomes A, 1 becomes B and so on. The ascending order matters, because
        // SetTaxRateLine appends lines that do not exist yet.
        for (int i = 0; i < int(editors.size()); ++i)
            SetTaxRateLine(i,
                           FormatMessage(rstrPTU, {QString(QChar('A' + i)), editors[i]->GetTaxRateText()}));
    }

    // 4. The tax office, as the office step shows it.
    if (FTaxOfficeFrame)
        SelectedTaxOffice->SetText(FTaxOfficeFrame->SelectedTaxOffice->Text());

    // 5. The service company and the serviceman.
    if (FServiceFrame) {
        // The punctuation is added whatever the parts hold, so an empty company leaves just the
        // colon and the space.
        Service->SetText(FServiceFrame->GetServiceNIP() + QStringLiteral(": ") +
                         FServiceFrame->GetServiceName());
        Serviceman->SetText(FServiceFrame->GetServicemanForename() + Separator +
                            FServiceFrame->GetServicemanSurname() + Separator +
                            FServiceFrame->GetServicemanIdentifier());
    }
    // Has to come last, as it judges the NIP copied above.
    CheckData();
}

// Replaces an existing line or appends a new one, then rebuilds the whole memo from the list. An
// index past the end is not kept as a position: index 5 on a list of two lines becomes the third
// line, so a new list must be filled from 0 upwards.
void TFiscalizationVerificationFrame::SetTaxRateLine(int Index, const QString &Text)
{
    if (Index < FTaxRateLines.size())
        FTaxRateLines[Index] = Text;
    else
        FTaxRateLines.append(Text);
    TaxRates->setPlainText(FTaxRateLines.join(QLatin1Char('\n')));
}

// Closes whichever other section is open by calling its click method, which toggles it, then
// toggles its own. The three methods call each other, and this ends only because at most one
// section is open at a time. Opening a panel by calling Expand directly could break that rule and
// leave them calling each other without end.
void TFiscalizationVerificationFrame::GraphicLogoBackgroundClick()
{
    if (IsExpanded(TextHeaderBackgroundShadow))
        TextHeaderBackgroundClick();
    if (IsExpanded(TaxRatesBackgroundShadow))
        TaxRatesBackgroundClick();
    Expand(GraphicLogoBackground, GraphicLogoBackgroundShadow, GraphicLogoBackgroundSaved, Image,
           QLMImageGraphicLogoExpand);
}

// With the logo open, its click method finds the other two closed and simply collapses it; only
// then does the header open. Left open, the logo panel would reach down over the header panel.
void TFiscalizationVerificationFrame::TextHeaderBackgroundClick()
{
    if (IsExpanded(GraphicLogoBackgroundShadow))
        GraphicLogoBackgroundClick();
    if (IsExpanded(TaxRatesBackgroundShadow))
        TaxRatesBackgroundClick();
    Expand(TextHeaderBackground, TextHeaderBackgroundShadow, TextHeaderBackgroundSaved,
           TextHeaderLinesBackground, QLMImageHeaderExpand);
}

// The logo and the rates lie side by side and would not overlap, yet they exclude each other too,
// which keeps the rule of one open section.
void TFiscalizationVerificationFrame::TaxRatesBackgroundClick()
{
    if (IsExpanded(GraphicLogoBackgroundShadow))
        GraphicLogoBackgroundClick();
    if (IsExpanded(TextHeaderBackgroundShadow))
        TextHeaderBackgroundClick();
    Expand(TaxRatesBackground, TaxRatesBackgroundShadow, TaxRatesBackgroundSaved, TaxRates,
           QLMImageTaxRatesExpand);
}

void TFiscalizationVerificationFrame::Expand(TQLMGroup *Panel, QGraphicsDropShadowEffect *Shadow,
                                             QRect &Saved, QWidget *Content, TQLMImage *Icon)
{
    if (!Shadow->isEnabled()) {
        // Must be stored before the panel is resized, since collapsing restores exactly this
        // rectangle.
        Saved = Panel->geometry();
        Shadow->setEnabled(true);
        // The panel grows over its siblings, and those created later would otherwise be drawn on
        // top of it.
        Panel->raise();
        // The content's position is relative to the panel: the logo needs 28 + 132 + 4 = 164, the
        // rates 28 + 134 + 4 = 166.
        const int needed = Content->y() + Content->height() + 4;
        // The larger height wins, so a short header does not shrink its panel: three lines of 20
        // need 28 + 60 + 4 = 92 and the panel keeps its 100.
        Panel->setGeometry(Saved.x(), Saved.y(), Saved.width(), std::max(Saved.height(), needed));
        SetExpandIcon(Icon, true);
    } else {
        Shadow->setEnabled(false);
        Panel->setGeometry(Saved);
        SetExpandIcon(Icon, false);
        Panel->update();
    }
}

// Prepared and completed change together, because this step has nothing to send that could come
// between them. An empty logo, header or service does not hold the step back.
void TFiscalizationVerificationFrame::CheckData()
{
    const bool ready = !NIP->text().isEmpty();
    SetIsPrepared(ready);
    SetIsCompleted(ready);
}

// Empties the copies held here, not the steps they came from, and leaves open panels open. The NIP
// ends up empty, so the step is no longer ready.
void TFiscalizationVerificationFrame::ClearData()
{
    TFiscalizationStepBasicFrame::ClearData();
    Image->SetBitmap(QImage());
    for (int i = 0; i < 10; ++i) {
        Line[i]->clear();
        LineBackground[i]->hide();
    }
    TextHeaderLinesBackground->resize(TextHeaderLinesBackground->width(), 0);
    NIP->clear();
    // Emptied first so that the loop appends a fresh set from index 0 and no line of a longer
    // earlier list remains.
    FTaxRateLines.clear();
    for (int i = 0; i < TTaxRates::Count; ++i)
        SetTaxRateLine(i, rstrTaxRateUndefined);
    SelectedTaxOffice->SetText({});
    Service->SetText({});
    Serviceman->SetText({});
    CheckData();
}
