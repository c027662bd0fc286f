#include "FramePrintoutHeader.h"

#include "Common.SaveFile.h"
#include "DQX210.h"
#include "FailureShown.h"
#include "FileChooser.h"
#include "FramePrinterSettings.h"
#include "FramePrintingDeviceDetector.h"
#include "FramePrintoutHeaderLineViewer.h"
#include "MessageBoxes.h"
#include "PrintoutHeaderWizard.h"
#include "SeqUtils.h"
#include "StdUtils.h"
#include "Translation.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

using namespace console;
using namespace Qt::StringLiterals;

namespace console {

QString rstrInvalidPrintoutHeader = u"Nieprawidłowy nagłówek wydruku (%s)"_s;
QString rstrDoubleWidthBoldCaption = u"UWAGA!"_s;
QString rstrDoubleWidthBold = u"Nie można użyć czcionki nagłówkowej o podwójnej szerokości"_s;

namespace {

const QString HeaderFileFilter = u"Pliki tekstowe (*.txt);;Wszystkie pliki (*.*)"_s;

// The example in the printable form of header files, its Polish letters as Windows-1250 bytes: five centred
// lines, the second bold.
QByteArray ExampleWindowsText()
{
    return ToBytes(u"<ESC>P5;2;1;1;3;2#a"
                   "1/0/1/8/P.H. Jarzębina<CR>Warszawa, ul. Klonowa 12<CR>"
                   "1/1/8/Sklep firmowy nr 7<CR>"
                   "1/0/1/Spółka Akcyjna<CR>"
                   "1/0/8/7/4/ul.<CR>Floriańska<CR>15<CR>"
                   "1/0/2/3/31-019<CR>Kraków<CR>00<ESC>\\"_s);
}

} // namespace

QByteArray PrintoutHeaderExample(bool WindowsTexts)
{
    const QByteArray windows = ExampleWindowsText();
    if (WindowsTexts)
        return windows;
    // The Mazovia form: the same packet with its letters recoded, kept in the printable form (the letters
    // become "<#$hh>" tags there).
    return EscapeControlChars(RecodeText(UnescapeControlChars(windows), rcWindows1250, rcMazovia));
}

} // namespace console

const FrameSpec TPrintoutHeaderFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TPrintoutHeaderFrame";
    s.Base = TFrameBase::SendOrRead;
    s.Title = u"Nagłówek wydruku"_s;
    s.Form = {
        Button(u"Clear"_s, u"Wyczyść"_s),
        EmbeddedFrame(u"PrintingDeviceDetectorFrame"_s, {},
                      [](QWidget *Parent) { return new TPrintingDeviceDetectorFrame(Parent); }),
        Combo(u"PossibleLinesCount"_s, u"Ilość linii"_s, {u"8 linii"_s, u"10 linii"_s}, 0),
    };
    // The line-count list and "Wyczyść" act on the header, which the class holds (AfterReact).
    s.React = [](TFrameState &, const QString &) {};
    // The packet of the header, which the frame builds and validates and hands over as its own text.
    s.Texts = {{"HeaderPacket", QByteArray()}};
    s.Build = [](TFrameState &S, const TBuildContext &) {
        const QByteArray packet = S.Texts.value(u"HeaderPacket"_s);
        if (packet.isEmpty())
            throw console::ENothingToSend(TranslateText(console::rstrNothingToSend));
        return TPackets{packet};
    };
    s.BuildRequest = [](TFrameState &, const TBuildContext &) { return TPackets{"^h"}; };
    return s;
}();

namespace {

// A tool-bar handler's failure is shown as the run buttons show theirs.
void ShowingFailures(const std::function<void()> &Body)
{
    try {
        Body();
    } catch (const std::exception &e) {
        if (ShownWhenRaised(e))
            return;
        TMessageRequest request;
        request.Kind = TMessageKind::Error;
        request.Text = QString::fromUtf8(e.what());
        MessageBoxes().Show(request);
    }
}

} // namespace

TPrintoutHeaderFrame::TPrintoutHeaderFrame(QWidget *Parent)
    : TSpecSendOrReadFrame(TPrintoutHeaderFrameSpec, Parent)
{
    setObjectName(u"PrintoutHeaderFrame"_s);
    for (TBasicFrame *embedded : EmbeddedFrames())
        if (auto *detector = qobject_cast<TPrintingDeviceDetectorFrame *>(embedded))
            PrintingDeviceDetectorFrame = detector;
    PossibleLinesCount = qobject_cast<QComboBox *>(Control(u"PossibleLinesCount"_s));

    // The tool bar.
    auto *bar = new QWidget(this);
    bar->setObjectName(u"ToolBar"_s);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    auto tool = [bar, row](const QString &Name, const QString &Text, const QString &Hint, bool Toggle) {
        auto *b = new QToolButton(bar);
        b->setObjectName(Name);
        b->setText(Text);
        b->setToolTip(Hint);
        // Named by what it does, never by its glyph.
        b->setAccessibleName(Hint);
        b->setCheckable(Toggle);
        b->setFocusPolicy(Qt::StrongFocus);
        row->addWidget(b);
        return b;
    };
    Bold = tool(u"Bold"_s, u"B"_s, u"Pogrubienie"_s, true);
    QFont bold = Bold->font();
    bold.setBold(true);
    Bold->setFont(bold);
    DoubleHeight = tool(u"DoubleHeight"_s, u"↕"_s, u"Podwójna wysokość"_s, true);
    DoubleWidth = tool(u"DoubleWidth"_s, u"↔"_s, u"Podwójna szerokość"_s, true);
    Inverse = tool(u"Inverse"_s, u"◐"_s, u"Negatyw"_s, true);
    row->addSpacing(8);
    LeftAlign = tool(u"LeftAlign"_s, u"⇤"_s, u"Wyrównanie do lewej"_s, true);
    CenterAlign = tool(u"CenterAlign"_s, u"≡"_s, u"Wyśrodkowanie"_s, true);
    RightAlign = tool(u"RightAlign"_s, u"⇥"_s, u"Wyrównanie do prawej"_s, true);
    auto *alignment = new QButtonGroup(bar);
    alignment->setExclusive(true);
    for (QToolButton *b : {LeftAlign, CenterAlign, RightAlign})
        alignment->addButton(b);
    LeftAlign->setChecked(true);
    row->addSpacing(8);
    Open = tool(u"Open"_s, u"Otwórz"_s, u"Otwórz plik z naglówkiem..."_s, false);
    Save = tool(u"Save"_s, u"Zapisz"_s, u"Zapisz naglówek do pliku..."_s, false);
    // The file buttons show their icons (their texts are their accessible names): the bar fits a small
    // screen's page.
    for (auto [button, icon] :
         {std::pair{Open, QStyle::SP_DialogOpenButton}, std::pair{Save, QStyle::SP_DialogSaveButton}}) {
        button->setAccessibleName(button->text());
        button->setIcon(style()->standardIcon(icon));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    Example = tool(u"Example"_s, u"Przykład"_s, u"Przykładowy nagłówek"_s, false);
    Wizard = tool(u"Wizard"_s, u"Kreator..."_s, u"Przykładowy nagłówek"_s, false);
    row->addStretch();
    for (QToolButton *b : {Bold, DoubleHeight, DoubleWidth, Inverse})
        connect(b, &QToolButton::clicked, this,
                [this] { ShowingFailures([this] { FontAttributeClick(); }); });
    for (QToolButton *b : {LeftAlign, CenterAlign, RightAlign})
        connect(b, &QToolButton::clicked, this, [this] { LineAttributeClick(); });
    connect(Open, &QToolButton::clicked, this, [this] { ShowingFailures([this] { OpenClick(); }); });
    connect(Save, &QToolButton::clicked, this, [this] { ShowingFailures([this] { SaveClick(); }); });
    connect(Example, &QToolButton::clicked, this, [this] { ShowingFailures([this] { ExampleClick(); }); });
    connect(Wizard, &QToolButton::clicked, this, [this] { ShowingFailures([this] { WizardClick(); }); });

    // The ten viewers, in a scroll area: ten lines with their editors are taller (and the large font wider)
    // than a small screen's page.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"LinesScrollArea"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumHeight(8 * 30);
    // The lines scroll sideways within it (576 pixels and more) rather than widen the page.
    scroll->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    auto *lines = new QWidget(scroll);
    lines->setObjectName(u"Lines"_s);
    auto *column = new QVBoxLayout(lines);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    for (int i = 0; i < HeaderLineCount; ++i) {
        auto *viewer = new TPrintoutHeaderLineViewerFrame(lines);
        viewer->setObjectName(u"PrintoutHeaderLineViewerFrame"_s +
                              QString::number(i + 1).rightJustified(2, '0'));
        viewer->LineIndexLabel->setText(u"nr "_s + QString::number(i + 1));
        column->addWidget(viewer);
        Viewers[i] = viewer;
        Header.Lines(i).SetViewer(viewer);
        viewer->OnEditLine = [this](TPrintoutHeaderLineViewerFrame *Sender) { EditLineClicked(Sender); };
        viewer->Redraw();
    }
    column->addStretch();
    scroll->setWidget(lines);
    Content->insertWidget(0, bar);
    Content->insertWidget(1, scroll, 1);
    // The room the form leaves goes to the lines, not to the space below the form.
    for (int i = 0; i < Content->count(); ++i)
        if (Content->itemAt(i)->spacerItem())
            Content->setStretch(i, 0);

    if (PrintingDeviceDetectorFrame) {
        PrintingDeviceDetectorFrame->SetOnlineDevices(true);
        PrintingDeviceDetectorFrame->OnChange = [this](QObject *) { DetectorChanged(); };
    }
    PossibleLinesCountChange();
}

TPrintoutHeaderFrame::~TPrintoutHeaderFrame()
{
    // The viewers go with the widgets; the header outlives them as a member until the frame's destructor
    // ends, so the lines forget them first.
    for (int i = 0; i < HeaderLineCount; ++i)
        Header.Lines(i).SetViewer(nullptr);
    if (PrintingDeviceDetectorFrame)
        PrintingDeviceDetectorFrame->OnChange = nullptr;
}

bool TPrintoutHeaderFrame::TenLines() const
{
    return PossibleLinesCount && PossibleLinesCount->currentIndex() == 1;
}

QByteArray TPrintoutHeaderFrame::EncodeText(const QByteArray &Text) const
{
    return Context().E(Text);
}

bool TPrintoutHeaderFrame::WindowsTexts() const
{
    return PrintingDeviceDetectorFrame && PrintingDeviceDetectorFrame->WindowsTexts;
}

void TPrintoutHeaderFrame::AfterReact(const QString &Changed)
{
    if (Changed == u"PossibleLinesCount"_s)
        PossibleLinesCountChange();
    else if (Changed == u"Clear"_s)
        ClearClick();
}

void TPrintoutHeaderFrame::PossibleLinesCountChange()
{
    const bool ten = TenLines();
    Viewers[8]->setVisible(ten);
    Viewers[9]->setVisible(ten);
}

void TPrintoutHeaderFrame::BuildSendPackets(TPackets &Packets)
{
    StartPackets(Packets);
    const THeaderPacket built =
        BuildHeaderPacket(Header, TenLines(), [this](const QByteArray &Text) { return EncodeText(Text); });
    ValidatePrintoutHeader(Header, built.PresentKinds);
    TFrameState s = State();
    s.Texts[u"HeaderPacket"_s] = built.Packet;
    SetState(s);
    TSpecSendOrReadFrame::BuildSendPackets(Packets);
}

void TPrintoutHeaderFrame::BuildRequestPackets(TPackets &Packets)
{
    TSpecSendOrReadFrame::BuildRequestPackets(Packets);
}

void TPrintoutHeaderFrame::ProcessAnswer(const QByteArray &Answer)
{
    THeaderDecoding decoded;
    try {
        decoded = DecodeHeaderAnswer(
            Answer, WindowsTexts(), [this](const QByteArray &Text) { return EncodeText(Text); }, Header,
            [this](const QByteArray &Text) { return ShownAnswer(Text); });
    } catch (...) {
        EditLineClicked(nullptr);
        RedrawLines();
        throw;
    }
    PossibleLinesCount->setCurrentIndex(decoded.TenLines ? 1 : 0);
    PossibleLinesCountChange();
    EditLineClicked(nullptr);
    RedrawLines();
    ValidatePrintoutHeader(Header, decoded.PresentKinds);
}

void TPrintoutHeaderFrame::SetCommunicationObject(TQX210 *Link)
{
    TSpecSendOrReadFrame::SetCommunicationObject(Link);
}

void TPrintoutHeaderFrame::EditLineClicked(TPrintoutHeaderLineViewerFrame *Viewer)
{
    for (int i = 0; i < HeaderLineCount; ++i) {
        TPrintoutHeaderLine &line = Header.Lines(i);
        if (Viewer && line.Viewer() == Viewer) {
            LeftAlign->setChecked(line.Alignment() == 0);
            CenterAlign->setChecked(line.Alignment() == 1);
            RightAlign->setChecked(line.Alignment() == 2);
            Bold->setChecked(line.Attributes() & haBold);
            DoubleHeight->setChecked(line.Attributes() & haDoubleHeight);
            DoubleWidth->setChecked(line.Attributes() & haDoubleWidth);
            Inverse->setChecked(line.Attributes() & haInverse);
        } else if (line.EditMode()) {
            line.SetEditMode(false);
        }
    }
}

void TPrintoutHeaderFrame::DetectorChanged()
{
    const TPrintingDeviceDetectorFrame *d = PrintingDeviceDetectorFrame;
    const bool large = d->MechanismKind == 10 && d->CharsPerLine == 44 && d->PaperKind == 2;
    for (int i = 0; i < HeaderLineCount; ++i) {
        Header.Lines(i).SetCharsPerLine(d->CharsPerLine);
        Header.Lines(i).SetLargeFont(large);
    }
}

bool TPrintoutHeaderFrame::IsPrintingDeviceDetected() const
{
    return PrintingDeviceDetectorFrame && PrintingDeviceDetectorFrame->Detected;
}

void TPrintoutHeaderFrame::DetectPrintingDevice()
{
    if (PrintingDeviceDetectorFrame)
        PrintingDeviceDetectorFrame->DetectIfNeeded();
}

void TPrintoutHeaderFrame::CheckHeader()
{
    try {
        ButtonReadClick();
    } catch (const std::exception &e) {
        if (!IsPrintoutHeaderError(e))
            throw;
        throw Exception(
            TranslateText(rstrInvalidPrintoutHeader).replace(u"%s"_s, QString::fromUtf8(e.what()).toLower()));
    }
}

void TPrintoutHeaderFrame::FontAttributeClick()
{
    if (Bold->isChecked() && DoubleWidth->isChecked()) {
        TMessageRequest request;
        request.Kind = TMessageKind::Warning;
        request.Caption = TranslateText(rstrDoubleWidthBoldCaption);
        request.Text = TranslateText(rstrDoubleWidthBold);
        MessageBoxes().Show(request);
        DoubleWidth->setChecked(false);
    }
    const int attributes =
        (Bold->isChecked() ? haBold : 0) | (DoubleHeight->isChecked() ? haDoubleHeight : 0) |
        (DoubleWidth->isChecked() ? haDoubleWidth : 0) | (Inverse->isChecked() ? haInverse : 0);
    for (int i = 0; i < HeaderLineCount; ++i)
        if (Viewers[i]->EditLine->isChecked())
            Header.Lines(i).SetAttributes(attributes);
}

void TPrintoutHeaderFrame::LineAttributeClick()
{
    const int alignment = CenterAlign->isChecked() ? 1 : RightAlign->isChecked() ? 2 : 0;
    for (int i = 0; i < HeaderLineCount; ++i)
        if (Header.Lines(i).EditMode())
            Header.Lines(i).SetAlignment(alignment);
}

namespace {

QString ChooseHeaderFile(TFileDialogKind Kind)
{
    TFileDialogRequest request;
    request.Kind = Kind;
    request.Title = Kind == TFileDialogKind::Open ? u"Otwórz"_s : u"Zapisz"_s;
    request.Filter = HeaderFileFilter;
    request.DefaultExt = u"txt"_s;
    return ChooseFile(request);
}

} // namespace

void TPrintoutHeaderFrame::OpenClick()
{
    const QString file = ChooseHeaderFile(TFileDialogKind::Open);
    if (!file.isEmpty())
        LoadFromFile(file);
}

void TPrintoutHeaderFrame::LoadFromFile(const QString &FileName)
{
    // Only the first line is the header: it is read alone, and no further than a header's line can reach
    // (ten lines of fields, every character escaped), so a large file costs nothing to open.
    constexpr qint64 MaxHeaderFileLine = 64 * 1024;
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(file.errorString());
    QByteArray first = file.readLine(MaxHeaderFileLine + 1);
    if (!first.endsWith('\n') && first.size() >= MaxHeaderFileLine && !file.atEnd())
        throw Exception(
            QStringLiteral("Plik %1 nie zawiera nagłówka: jego pierwszy wiersz jest dłuższy niż %2 "
                           "bajtów.")
                .arg(QDir::toNativeSeparators(FileName))
                .arg(MaxHeaderFileLine));
    // A file saved by an editor that marks UTF-8 starts with the mark: it is no part of the header.
    if (first.startsWith("\xEF\xBB\xBF"))
        first.remove(0, 3);
    // An empty file leaves the header as it is.
    if (first.isEmpty() && file.atEnd())
        return;
    if (first.endsWith('\n'))
        first.chop(1);
    if (first.endsWith('\r'))
        first.chop(1);
    ProcessAnswer(UnescapeControlChars(first));
}

void TPrintoutHeaderFrame::SaveClick()
{
    // The packet is built (and the header validated) before the dialog: a bad header writes nothing.
    TPackets packets;
    BuildSendPackets(packets);
    const QString file = ChooseHeaderFile(TFileDialogKind::Save);
    if (!file.isEmpty())
        SaveToFile(file);
}

void TPrintoutHeaderFrame::SaveToFile(const QString &FileName)
{
    // The file's texts are in the form its reader takes them back (Mazovia unless the device prints Windows
    // texts), whatever character set the console sends in: the file reopens with the same letters.
    const bool windows = WindowsTexts();
    const THeaderPacket built = BuildHeaderPacket(Header, TenLines(), [windows](const QByteArray &Text) {
        return windows ? Text : RecodeText(Text, rcWindows1250, rcMazovia);
    });
    ValidatePrintoutHeader(Header, built.PresentKinds);
    if (!SaveWholeFile(FileName, HeaderFileLine(built.Packet) + "\r\n"))
        throw Exception(
            QStringLiteral("Nie można zapisać pliku %1.").arg(QDir::toNativeSeparators(FileName)));
}

void TPrintoutHeaderFrame::ExampleClick()
{
    PossibleLinesCount->setCurrentIndex(0);
    PossibleLinesCountChange();
    ProcessAnswer(UnescapeControlChars(PrintoutHeaderExample(WindowsTexts())));
    ShowRTFInfo(this);
}

void TPrintoutHeaderFrame::WizardClick()
{
    TWizardValues values;
    QString notRemembered;
    if (!RunPrintoutHeaderWizard(values, window(), notRemembered))
        return;
    PlaceWizardHeader(Header, values);
    EditLineClicked(nullptr);
    RedrawLines();
    if (!notRemembered.isEmpty()) {
        TMessageRequest request;
        request.Kind = TMessageKind::Warning;
        request.Text = notRemembered;
        MessageBoxes().Show(request);
    }
}

void TPrintoutHeaderFrame::RedrawLines()
{
    // Fields made by the decoding or the wizard do not redraw their line: the lines are drawn once they
    // are complete.
    for (TPrintoutHeaderLineViewerFrame *viewer : Viewers)
        viewer->Redraw();
}

void TPrintoutHeaderFrame::ClearClick()
{
    Header.Reset();
    EditLineClicked(nullptr);
}

TRTFInfoForm::TRTFInfoForm(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(u"RTFInfoForm"_s);
    setWindowTitle(u" Informacja"_s);
    auto *layout = new QVBoxLayout(this);
    auto *rtf = new QTextBrowser(this);
    RTF = rtf;
    rtf->setObjectName(u"RTF"_s);
    rtf->setReadOnly(true);
    QFont font(u"Liberation Sans"_s);
    font.setPointSize(11);
    rtf->setFont(font);
    rtf->setHtml(u"<p>Przykład tworzy nagłówek drukarki fiskalnej, której właścicielem jest firma "
                 "<b>P.H. Jarzębina Spółka Akcyjna</b> <i>(nazwa podatnika)</i> z siedzibą w "
                 "<b>Warszawie, ul. Klonowa 12</b> <i>(inne informacje)</i>.</p>"
                 "<p><b>Uwaga:</b> w jednej linii można zaprogramować kilka rodzajów pól (są one "
                 "automatycznie oddzielane spacjami), o ile ich zawartość zmieści się w liczbie znaków "
                 "w linii urządzenia.</p>"_s);
    layout->addWidget(rtf);
    // A fixed dialog border: neither the window manager nor the user resizes it.
    setFixedSize(460, 220);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    // Centred on the screen (of the parent when there is one), not on the parent window.
    QScreen *screen = Parent && Parent->screen() ? Parent->screen() : QGuiApplication::primaryScreen();
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
}

void ShowRTFInfo(QWidget *Parent)
{
    TRTFInfoForm form(Parent);
    form.exec();
}
