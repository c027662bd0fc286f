/*
 * Programs, deletes, shows, hides and reads back the device's printout graphics, with one
 * FrameSpec and one frame class for each of two command sets. A change in the form reaches
 * AfterReact and then PictureControlChanged, which prepares the chosen file and puts the result in
 * the state's "Image"; Build makes its packets from that same picture, so what is previewed is
 * what is sent. The device's limits lie in the state's Ints, kept current by the embedded
 * detector. FSource holds the picture before dithering, so a changed setting can be applied
 * afresh. The shared base class runs the chunked send with its status checks and the read loop.
 */
#include "FrameGraphic.h"

#include "ConsoleControls.h"

#include "Common.Exception.h"
#include "Common.IniFile.h"
#include "ConsoleBusy.h"
#include "ConsoleFolders.h"
#include "DQX210.Errors.h"
#include "DQX210.h"
#include "FailureShown.h"
#include "FileChooser.h"
#include "FrameDeviceDetector.h"
#include "FrameRecordLoop.h"
#include "ImageProcessing.h"
#include "MessageBoxes.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;
using namespace console;

QString rstrGraphicProgrammed = QStringLiteral("Grafika o indeksie %s została zaprogramowana.");
// ExecuteSend fills the placeholders by plain text replacement, so a reworded text must keep %s,
// %d1 and %d2 exactly.
QString rstrGraphicNotProgrammedAtChunk =
    QStringLiteral("Grafika o indeksie %s nie została zaprogramowana (wysłano %d1 z %d2 części).");

namespace {

const QString GraphicLinkCaption = u"Pobierz Lumograf - aplikację do programowania grafik i animacji"_s;
const QString GraphicLinkHint = u"Dedykowana aplikacja do programowania grafik i animacji"_s;
const QString GraphicPicturesFilter = u"Grafiki (*.bmp *.jpg *.jpeg *.gif *.png);;Wszystkie pliki (*)"_s;
// The preview box: two thirds of the widest device's graphic, which it shows scaled down.
constexpr int GraphicPreviewWidth = 384, GraphicPreviewHeight = 171;
// The detector's default row until it tells its own.
constexpr int GraphicDefaultMaxIndex = 1023, GraphicDefaultWidth = 576, GraphicDefaultHeight = 256;

// Taken once, when the specs are built. The position in this list is later handed to DitherBitmap
// as the algorithm, so the two orders must agree.
QStringList GraphicDitheringAlgorithms()
{
    QStringList list;
    ListDitheringAlgorithms(list);
    return list;
}

// The values are matched by position: index, width, height. A missing entry reads as 0.
TGraphicLimits GraphicLimitsOf(const TFrameState &S)
{
    return {S.Ints.value(u"MaxGraphicIndex"_s), S.Ints.value(u"MaxGraphicWidth"_s),
            S.Ints.value(u"MaxGraphicHeight"_s)};
}

// Visible and Enabled move together, so a hidden control is also a disabled one.
void GraphicShow(TFrameState &S, const QStringList &Names, bool On)
{
    for (const QString &name : Names) {
        S[name].Visible = On;
        S[name].Enabled = On;
    }
}

// The three limits hold until the detector reports a device. The other three follow a read:
// "Received" is the count that the next request goes on from (the text received so far lies under
// the same name in Texts), and "NotProgrammed" and "Decoded" tell AfterRead how it ended.
QMap<QString, int> GraphicOwnFields()
{
    return {{u"MaxGraphicIndex"_s, GraphicDefaultMaxIndex},
            {u"MaxGraphicWidth"_s, GraphicDefaultWidth},
            {u"MaxGraphicHeight"_s, GraphicDefaultHeight},
            {u"Received"_s, 0},
            {u"NotProgrammed"_s, 0},
            {u"Decoded"_s, 0}};
}

QWidget *MakeGraphicDetector(QWidget *Parent)
{
    return new TDeviceDetectorFrame(Parent);
}

// The state of a read starting (the record loop's first request) or going on.
TGraphicRead GraphicReadOf(TFrameState &S)
{
    // Requests and answers both come through here. While the phase is 1 no chunk has been kept
    // yet, so clearing twice loses nothing; in later phases the stored text and count must
    // survive.
    if (S.Ints.value(RequestPhaseField) == 1) {
        S.Ints[u"Received"_s] = 0;
        S.Ints[u"NotProgrammed"_s] = 0;
        S.Ints[u"Decoded"_s] = 0;
        S.Texts[u"Received"_s].clear();
    }
    TGraphicRead read;
    read.Received = S.Texts.value(u"Received"_s);
    read.Count = S.Ints.value(u"Received"_s);
    return read;
}

// One read answer: the bar against the announced total, the chunk kept; at the end the decoded picture in
// "Image" and "Decoded" set (a zero side sets "NotProgrammed" instead when NotProgrammedMessage).
void TakeGraphicReadAnswer(TFrameState &S, const QByteArray &Answer, bool NotProgrammedMessage)
{
    // The read's progress is taken from the state, extended by this answer and stored back below,
    // because the next request is built from the stored count.
    TGraphicRead read = GraphicReadOf(S);
    const TGraphicAnswer a = SplitGraphicAnswer(Answer);
    TControlState &bar = S[u"ProgressBar"_s];
    bar.Min = 0;
    bar.Max = a.Total;
    // An Offset of 500 with a Total of 1000 puts the bar at 250 of 1000.
    bar.Position = a.Offset / 2;
    TakeGraphicAnswer(read, a);
    S.Texts[u"Received"_s] = read.Received;
    S.Ints[u"Received"_s] = read.Count;
    // Until the last chunk has come the read state is left alone and the loop asks for more.
    if (!read.Done)
        return;
    S.Ints[ReadStateField] = rsEnd;
    bar.Position = 0;
    const QImage picture = DecodeGraphicText(read.Received);
    // With the flag set, an empty graphic leaves the shown picture as it was; without it, the null
    // picture goes into "Image" below and empties the preview.
    if (picture.isNull() && NotProgrammedMessage) {
        S.Ints[u"NotProgrammed"_s] = 1;
        return;
    }
    S[u"Image"_s].Picture = picture;
    S.Ints[u"Decoded"_s] = 1;
}

// Cuts off what is beyond the limits on the right and at the bottom, without scaling: 800 x 200
// under limits of 576 x 256 becomes 576 x 200.
QImage CutGraphic(const QImage &Picture, const TGraphicLimits &L)
{
    if (Picture.isNull())
        return Picture;
    // The smaller of each pair keeps the rectangle inside the picture, since QImage::copy would
    // fill the area beyond it with pixel value 0.
    return Picture.copy(0, 0, std::min(Picture.width(), L.MaxWidth), std::min(Picture.height(), L.MaxHeight));
}

} // namespace

namespace console {

void OpenGraphicsAppLink()
{
    // The address is a setting: only a web address is opened, so that the setting cannot make the link open
    // a local file or program.
    const TIniFile ini(GetSettingsFileName());
    const QString text = ini.ReadString(u"Graphics"_s, u"GraphicsAppUrl"_s, QString()).trimmed();
    // Without the setting the link does nothing.
    if (text.isEmpty())
        return;
    // fromUserInput completes an address written without a scheme, and turns an absolute file path
    // into a file URL, which the scheme test below refuses.
    const QUrl url = QUrl::fromUserInput(text);
    if (url.isValid() && (url.scheme() == u"http"_s || url.scheme() == u"https"_s))
        QDesktopServices::openUrl(url);
}

} // namespace console

// ---- the first command set ----

const FrameSpec TPrintoutGraphicOperationsFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TPrintoutGraphicOperationsFrame";
    s.Base = TFrameBase::SendOrRead;
    s.Title = u"Operacje związane z grafikami wydruku"_s;
    s.Flags = 1;
    s.CheckAfterPackets = true;
    s.Form = {
        EmbeddedFrame(u"DeviceDetector"_s, QString(), MakeGraphicDetector),
        Combo(u"ActionType"_s, u"Akcja"_s,
              {u"Zaprogramuj grafikę"_s, u"Usuń grafikę"_s, u"Pokaż grafikę"_s, u"Ukryj grafikę"_s,
               u"Odczytaj sumę kontrolną grafiki"_s, u"Odczytaj grafikę"_s}),
        Edit(u"Index"_s, u"Numer grafiki"_s),
        FileNameEdit(u"GraphicFile"_s, u"Plik grafiki"_s, u"Plik grafiki"_s, GraphicPicturesFilter, u"bmp"_s),
        Combo(u"DitheringAlgorithm"_s,
              u"Po wczytaniu grafiki innej niż monochromatyczna wykonaj dithering stosując"_s,
              GraphicDitheringAlgorithms(), 8),
        Combo(u"Alignment"_s, QString(),
              {u"Drukuj grafikę na środku"_s, u"Drukuj grafikę z lewej strony"_s,
               u"Drukuj grafikę z prawej strony"_s}),
        CheckBox(u"Inverse"_s, u"Drukuj grafikę w negatywie"_s),
        ReadOnlyEdit(u"Checksum"_s, u"Suma kontrolna grafiki"_s),
        ProgressBar(u"ProgressBar"_s, QString()),
        Picture(u"Image"_s, QString(), GraphicPreviewWidth, GraphicPreviewHeight),
        Link(u"Link"_s, GraphicLinkCaption, GraphicLinkHint),
    };
    s.Ints = GraphicOwnFields();
    s.React = [](TFrameState &S, const QString &) {
        // The position in the list above: 0 programs, 1 to 3 delete, show and hide, 4 reads the
        // checksum, 5 reads the graphic. With nothing chosen (-1) the groups below are hidden and
        // both buttons are off.
        const int k = S.Index(u"ActionType"_s);
        GraphicShow(S, {u"GraphicFile"_s, u"DitheringAlgorithm"_s, u"Alignment"_s, u"Inverse"_s}, k == 0);
        GraphicShow(S, {u"Checksum"_s}, k == 4);
        // Programming and reading share the bar and the picture box.
        GraphicShow(S, {u"ProgressBar"_s, u"Image"_s}, k == 0 || k == 5);
        S.Enable(u"ButtonSend"_s, k >= 0 && k <= 3);
        S.Enable(u"ButtonRead"_s, k >= 4 && k <= 5);
    };
    // The picture is already dithered and, when ticked, inverted, so neither setting is passed on.
    // A missing alignment (-1) counts as the first, centred.
    s.Build = [](TFrameState &S, const TBuildContext &) {
        return PrintoutGraphicSendPackets(S.Index(u"ActionType"_s), S.Text(u"Index"_s),
                                          std::max(0, S.Index(u"Alignment"_s)), S[u"Image"_s].Picture,
                                          GraphicLimitsOf(S));
    };
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) -> TPackets {
        const QByteArray index = S.Text(u"Index"_s);
        // Called before the branch, so that a checksum request also clears what an earlier read
        // left in the state.
        const TGraphicRead read = GraphicReadOf(S);
        if (S.Index(u"ActionType"_s) == 4)
            return {GraphicChecksumRequest(TGraphicCommandSet::First, index)};
        return {GraphicReadRequest(TGraphicCommandSet::First, index, read.Count)};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        // A checksum comes whole in one answer, so the loop ends here at once.
        if (S.Index(u"ActionType"_s) == 4) {
            S[u"Checksum"_s].Text = SplitGraphicAnswer(Answer).Text;
            S.Ints[ReadStateField] = rsEnd;
            return;
        }
        TakeGraphicReadAnswer(S, Answer, false);
    };
    return s;
}();

// ---- the second command set ----

const FrameSpec TGraphicFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TGraphicFrame";
    s.Base = TFrameBase::SendOrRead;
    s.Title = u"Operacje związane z grafikami wydruku"_s;
    s.CheckAfterPackets = true;
    s.Form = {
        EmbeddedFrame(u"DeviceDetector"_s, QString(), MakeGraphicDetector),
        Combo(u"Operation"_s, u"Operacja"_s,
              {u"Raport dobowy, usunięcie i programowanie grafiki"_s, u"Usunięcie i programowanie grafiki"_s,
               u"Programowanie grafiki"_s, u"Odczytanie grafiki"_s, u"Odczytanie sumy kontrolnej grafiki"_s,
               u"Usunięcie grafiki"_s},
              1),
        Edit(u"Index"_s, u"Numer"_s, u"0"_s, 4),
        FileNameEdit(u"GraphicFile"_s, u"Plik grafiki"_s, u"Plik grafiki"_s, GraphicPicturesFilter, u"bmp"_s),
        Combo(u"DitheringAlgorithm"_s,
              u"Algorytm przekształcenia wczytanej grafiki kolorowej w czarno-białą"_s,
              GraphicDitheringAlgorithms(), 8),
        TrackBar(u"Contrast"_s, u"Kontrast"_s, -100, 100, 0, 10),
        TrackBar(u"Brightness"_s, u"Jasność"_s, 0, 512, 255, 16),
        CheckBox(u"Inverse"_s, u"Negatyw"_s),
        Picture(u"Image"_s, QString(), GraphicPreviewWidth, GraphicPreviewHeight),
        ProgressBar(u"ProgressBar"_s, QString()),
        [] {
            TFormLine l = Memo(u"Info"_s, u"Suma kontrolna grafiki"_s);
            l.ReadOnly = true;
            return l;
        }(),
        Link(u"Link"_s, GraphicLinkCaption, GraphicLinkHint),
    };
    s.Ints = GraphicOwnFields();
    s.React = [](TFrameState &S, const QString &Changed) {
        // Operations 0 to 2 all end in programming a graphic, 3 reads one, 4 reads its checksum
        // and 5 deletes it.
        const int k = S.Index(u"Operation"_s);
        GraphicShow(S, {u"GraphicFile"_s, u"DitheringAlgorithm"_s}, k >= 0 && k <= 2);
        // Reading (3) shows the adjustments too, because AfterRead makes the received picture the
        // source they work on.
        GraphicShow(S, {u"Contrast"_s, u"Brightness"_s, u"Inverse"_s, u"Image"_s, u"ProgressBar"_s},
                    k >= 0 && k <= 3);
        GraphicShow(S, {u"Info"_s}, k == 4);
        S.Enable(u"ButtonSend"_s, k == 0 || k == 1 || k == 2 || k == 5);
        S.Enable(u"ButtonRead"_s, k == 3 || k == 4);
        // A new file starts from unchanged adjustments.
        if (Changed == u"GraphicFile"_s && QFileInfo(FromBytes(S.Text(u"GraphicFile"_s))).isFile()) {
            // This runs before AfterReact, so the preview made for the new file already uses these
            // values. The unchanged brightness is 255, the track bar's starting value, not 0.
            S[u"Contrast"_s].Position = 0;
            S[u"Brightness"_s].Position = 255;
            S[u"Inverse"_s].Checked = false;
        }
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        return GraphicSendPackets(S.Index(u"Operation"_s), S.Text(u"Index"_s), S[u"Image"_s].Picture,
                                  GraphicLimitsOf(S), C.Today);
    };
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) -> TPackets {
        const QByteArray index = S.Text(u"Index"_s);
        const TGraphicRead read = GraphicReadOf(S);
        if (S.Index(u"Operation"_s) == 4)
            return {GraphicChecksumRequest(TGraphicCommandSet::Second, index)};
        return {GraphicReadRequest(TGraphicCommandSet::Second, index, read.Count)};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        if (S.Index(u"Operation"_s) == 4) {
            // Replaces the lines, so only the latest checksum is shown.
            S[u"Info"_s].Lines = {SplitGraphicAnswer(Answer).Text};
            S.Ints[ReadStateField] = rsEnd;
            return;
        }
        // Here an empty graphic is flagged, and AfterRead tells the user.
        TakeGraphicReadAnswer(S, Answer, true);
    };
    return s;
}();

// ---- the frames ----

TGraphicOperationsFrameBase::TGraphicOperationsFrameBase(const FrameSpec &Spec, QWidget *Parent)
    : TSpecSendOrReadFrame(Spec, Parent)
{
    for (TBasicFrame *embedded : EmbeddedFrames())
        if (auto *detector = qobject_cast<TDeviceDetectorFrame *>(embedded))
            FDetector = detector;
    // A caption too long for the row puts its list below it, so a narrow window still shows both whole.
    for (auto *form : findChildren<QFormLayout *>())
        form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    if (auto *label = findChild<QLabel *>(u"DitheringAlgorithmLabel"_s))
        label->setWordWrap(true);
    // The link stands centred in the frame's width and wraps when the window is narrower than its text.
    if (auto *link = qobject_cast<QLabel *>(Control(u"Link"_s))) {
        link->setWordWrap(true);
        link->setAlignment(Qt::AlignHCenter);
    }
    OnProgress = [this](int Min, int Max, int Position) {
        if (auto *bar = qobject_cast<QProgressBar *>(Control(u"ProgressBar"_s))) {
            bar->setRange(Min, Max);
            bar->setValue(Position);
            // Draws at once: a repaint left to the event loop would wait while the send keeps it
            // busy.
            bar->repaint();
        }
    };
}

// Called by the derived constructors, not by the base's: a device change ends in the virtual
// DeviceChanged, which would not reach the derived class while the base is being constructed.
void TGraphicOperationsFrameBase::WireUp()
{
    if (!FDetector)
        return;
    // Set before the filter below, so that a change of device caused by the filter is heard.
    FDetector->OnDeviceChange = [this](QObject *) { OnDeviceChange(); };
    FDetector->SetOnlyWithGraphics(true);
}

TGraphicLimits TGraphicOperationsFrameBase::Limits() const
{
    return GraphicLimitsOf(State());
}

// Works on one copy of the state and writes it back once at the end, so the new limits, the index
// and the picture change together.
void TGraphicOperationsFrameBase::OnDeviceChange()
{
    TFrameState s = State();
    s.Ints[u"MaxGraphicIndex"_s] = FDetector->MaxGraphicIndex();
    s.Ints[u"MaxGraphicWidth"_s] = FDetector->MaxGraphicWidth();
    s.Ints[u"MaxGraphicHeight"_s] = FDetector->MaxGraphicHeight();
    // Comes after the limits are stored, since the derived frames read them from this copy.
    DeviceChanged(s);
    s[u"Image"_s].Picture = CutGraphic(s[u"Image"_s].Picture, GraphicLimitsOf(s));
    SetState(s);
}

// The two specs name their operation list differently, so one handler serves both. Everything but
// the link goes on to PictureControlChanged, which picks out the names it knows.
void TGraphicOperationsFrameBase::AfterReact(const QString &Changed)
{
    if (Changed == u"Link"_s) {
        OpenGraphicsAppLink();
        return;
    }
    // Programming is followed by the base's status check (the first set's program only, the second's
    // three programming operations).
    if (Changed == u"ActionType"_s)
        CheckAfterPackets = State().Index(Changed) == 0;
    else if (Changed == u"Operation"_s)
        CheckAfterPackets = State().Index(Changed) < 3;
    PictureControlChanged(Changed);
}

// Picture is written only on success; on false the caller's image is untouched and the caller
// finds out whether the name was no file or the file no picture.
bool TGraphicOperationsFrameBase::LoadPicture(const QString &FileName, QImage &Picture) const
{
    if (FileName.isEmpty() || !QFileInfo(FileName).isFile())
        return false;
    QImage loaded;
    if (!LoadBitmapFromFile(loaded, FileName))
        return false;
    // One fixed pixel format for the scaling and dithering that follow, whatever the file held.
    Picture = loaded.convertToFormat(QImage::Format_RGB888);
    return true;
}

QImage TGraphicOperationsFrameBase::Image() const
{
    return State()[u"Image"_s].Picture;
}

void TGraphicOperationsFrameBase::SetImage(const QImage &Picture)
{
    TFrameState s = State();
    s[u"Image"_s].Picture = Picture;
    SetState(s);
}

// Tells the two specs apart by the list they have: the first set programs with one operation, the
// second with three.
bool TGraphicOperationsFrameBase::Programs() const
{
    const TFrameState s = State();
    if (s.Has(u"ActionType"_s))
        return s.Index(u"ActionType"_s) == 0;
    return s.Has(u"Operation"_s) && s.Index(u"Operation"_s) < 3;
}

void TGraphicOperationsFrameBase::ExecuteSend()
{
    if (!Programs()) {
        TSpecSendOrReadFrame::ExecuteSend();
        return;
    }
    const QString index = FromBytes(State().Text(u"Index"_s));
    // Declared outside the try block because the handler reports how far the transfer came.
    int reached = 0, total = 0;
    bool programmed = false;
    try {
        Run([&] {
            const bool capture = Capturing();
            // While packets are only captured, the device's register and status are not read and
            // success is not announced.
            if (!capture)
                ReadLastError(); // empties the device's last-error register before the run
            TPackets packets;
            BuildSendPackets(packets);
            // Set before the first chunk goes out; a total of 0 in the handler therefore means
            // that the failure came while the packets were still being prepared.
            total = int(packets.size());
            SendEach(packets, OnProgress, [&](int I, bool Last) {
                // Counted before the status check: when the check after the first of ten chunks
                // fails, the message says 1 of 10.
                reached = I + 1;
                if (capture)
                    return;
                // The status after the first chunk (after each when there are fewer than four), and after the
                // last, with the error register, before the graphic is said to be programmed.
                if (total < 4 || I == 0 || Last)
                    CheckLastCommandStatus();
                if (Last) {
                    // A good status is not enough: the error register must also read 0, or the
                    // graphic counts as not programmed.
                    const QByteArray code =
                        LastErrorCodeText(ReadLastError(), CommunicationObject->GetProtocolVersion());
                    if (code.trimmed() != "0")
                        throw Exception(DeviceReportedErrorMessage(code));
                    // After the last chunk there is nothing left to abort, so the event handling
                    // below is skipped.
                    return;
                }
                // Between chunks the window's events pass (the run holds the busy guard), so Esc ends the
                // transfer here.
                {
                    TBusyGuard::TDispatchScope nested;
                    QCoreApplication::processEvents();
                }
                // Must follow processEvents, which delivers the key press that this call looks
                // for.
                CommunicationObject->CheckUserAbort();
            });
            programmed = !capture;
        });
    } catch (const std::exception &e) {
        // No packet existed yet, so a count of sent parts would mean nothing; the error goes on
        // unchanged.
        if (total == 0)
            throw;
        const QString notProgrammed = QString(rstrGraphicNotProgrammedAtChunk)
                                          .replace(u"%s"_s, index)
                                          .replace(u"%d1"_s, QString::number(reached))
                                          .replace(u"%d2"_s, QString::number(total));
        // The error itself has already been shown, so only the progress text is added and the send
        // ends without an exception.
        if (ShownWhenRaised(e)) {
            TMessageRequest request;
            request.Kind = TMessageKind::Error;
            request.Text = notProgrammed;
            MessageBoxes().Show(request);
            return;
        }
        // The new exception carries the old one's text but not its type, so callers cannot tell
        // the causes apart by type.
        throw Exception(QString::fromUtf8(e.what()) + u"\r\n"_s + notProgrammed);
    }
    // Shown only after Run has returned, so the message box does not hold up the run.
    if (programmed)
        ShowPlainMessage(QString(rstrGraphicProgrammed).replace(u"%s"_s, index));
}

void TGraphicOperationsFrameBase::ExecuteRead()
{
    Run([this] {
        // The number is checked before anything is sent.
        try {
            // Raised again after it is shown, which leaves Run before the loop starts.
            CheckGraphicIndex(State().Text(u"Index"_s), Limits().MaxIndex);
        } catch (const EFrameInputError &e) {
            ShowInputError(e);
            throw;
        }
        RunRecordLoopOnFrame(*this, *this, kMaxDeviceRecords, Capturing());
        // Runs once the loop has ended, when the state's flags tell what was received.
        AfterRead();
    });
}

TPrintoutGraphicOperationsFrame::TPrintoutGraphicOperationsFrame(QWidget *Parent)
    : TGraphicOperationsFrameBase(TPrintoutGraphicOperationsFrameSpec, Parent)
{
    WireUp();
    CheckAfterPackets = true;
}

void TPrintoutGraphicOperationsFrame::Dither()
{
    if (FSource.isNull())
        return;
    // Dithering works on a copy, so FSource keeps its tones and another algorithm can start from
    // them again.
    QImage copy = FSource, out;
    DitherBitmap(std::max(0, State().Index(u"DitheringAlgorithm"_s)), copy, out);
    // Stored before the inversion because the check looks at the shown picture; if the check
    // raises, the dithered picture stays, not inverted.
    SetImage(out);
    if (State().Checked(u"Inverse"_s)) {
        CheckGraphicPicture(Image(), Limits());
        SetImage(InvertedGraphic(Image()));
    }
}

void TPrintoutGraphicOperationsFrame::PictureControlChanged(const QString &Changed)
{
    if (Changed == u"GraphicFile"_s) {
        QImage loaded;
        const QString file = FromBytes(State().Text(u"GraphicFile"_s));
        if (!LoadPicture(file, loaded)) {
            // Nothing happens while the name is no file (as it is typed); a file that holds no picture
            // empties the picture, so that no earlier one is programmed under its name.
            if (!file.isEmpty() && QFileInfo(file).isFile()) {
                FSource = QImage();
                SetImage(QImage());
            }
            return;
        }
        const TGraphicLimits l = Limits();
        // Only a picture that is too large is scaled; a smaller one keeps its size.
        if (loaded.width() > l.MaxWidth || loaded.height() > l.MaxHeight) {
            // A stretching draw, as fast as the preview needs; the proportions are kept by the one factor.
            const QSize fit = FitSize(loaded.width(), loaded.height(), l.MaxWidth, l.MaxHeight);
            // The size already has the right proportions, so Qt need not keep them: 1152 x 256
            // under limits of 576 x 256 is halved to 576 x 128.
            loaded = loaded.scaled(fit, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        }
        // Dither reads FSource, so it must be set first.
        FSource = loaded;
        Dither();
    } else if (Changed == u"DitheringAlgorithm"_s) {
        Dither();
    } else if (Changed == u"Inverse"_s) {
        // Every click, ticking or unticking, inverts the shown picture.
        CheckGraphicPicture(Image(), Limits());
        // A second inversion undoes the first, so there is no need to dither again.
        SetImage(InvertedGraphic(Image()));
    }
}

// Empties the number when the new device cannot take it: with a highest index of 255, "300" and
// "-1" are cleared. Text that is no number counts as 0 and stays.
void TPrintoutGraphicOperationsFrame::DeviceChanged(TFrameState &State)
{
    bool ok = false;
    int n = State.Text(u"Index"_s).trimmed().toInt(&ok);
    if (!ok)
        n = 0;
    if (n > State.Ints.value(u"MaxGraphicIndex"_s) || n < 0)
        State[u"Index"_s].Text.clear();
}

namespace {

// Puts Extra on the right of Control in the form row Control stands in, both at their own widths.
void PutBeside(QWidget *Frame, QWidget *Control, QWidget *Extra)
{
    for (QFormLayout *form : Frame->findChildren<QFormLayout *>()) {
        int row = -1;
        QFormLayout::ItemRole role;
        // Leaves the row at -1 when the control is not in this form, and the search goes on. The
        // role is kept to put the holder into the same cell.
        form->getWidgetPosition(Control, &row, &role);
        if (row < 0)
            continue;
        auto *holder = new QWidget(Control->parentWidget());
        holder->setObjectName(Control->objectName() + u"Holder"_s);
        auto *layout = new QHBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // The cell has to be emptied first, since QFormLayout does not accept a widget in an
        // occupied one. The row and its caption stay.
        form->removeWidget(Control);
        Control->setParent(holder);
        Extra->setParent(holder);
        layout->addWidget(Control);
        layout->addWidget(Extra);
        // Takes up the remaining width, so that neither widget is stretched.
        layout->addStretch(1);
        form->setWidget(row, role, holder);
        // Qt hides a widget when setParent gives it a new parent, so both have to be shown again.
        Control->show();
        Extra->show();
        return;
    }
}

} // namespace

TGraphicFrame::TGraphicFrame(QWidget *Parent) : TGraphicOperationsFrameBase(TGraphicFrameSpec, Parent)
{
    WireUp();
    if (auto *index = qobject_cast<QLineEdit *>(Control(u"Index"_s))) {
        IndexUpDown = new TUpDown(index, this);
        IndexUpDown->setObjectName(u"IndexUpDown"_s);
        // WireUp has already run, so this takes the device's limit if the detector has told one,
        // else the default.
        IndexUpDown->SetRange(0, Limits().MaxIndex);
        // A number of at most four digits: the edit is as wide as that, with its buttons right beside it.
        index->setMaximumWidth(index->fontMetrics().horizontalAdvance(u"000000"_s) + 16);
        PutBeside(this, index, IndexUpDown);
    }
    // AfterReact sets this only when the operation changes, so the operation the form opens with
    // is handled here.
    CheckAfterPackets = State().Index(u"Operation"_s) < 3;
    if (auto *image = Control(u"Image"_s)) {
        // Qt builds the context menu from the widget's own actions, so adding the action below is
        // enough.
        image->setContextMenuPolicy(Qt::ActionsContextMenu);
        auto *save = new QAction(u"Zapisz do pliku..."_s, image);
        save->setObjectName(u"SaveToFile"_s);
        connect(save, &QAction::triggered, this, [this] { SaveToFileClick(); });
        image->addAction(save);
    }
}

// Goes through the whole chain from FSource each time: colours, dithering, then inversion.
// Adjustments therefore never add up, and moving a track bar back restores the earlier picture.
void TGraphicFrame::UpdatePreview()
{
    if (FSource.isNull())
        return;
    const TFrameState s = State();
    QImage copy = FSource.convertToFormat(QImage::Format_RGB888), out;
    AdjustColors(copy, s[u"Brightness"_s].Position, s[u"Contrast"_s].Position, 255);
    DitherBitmap(std::max(0, s.Index(u"DitheringAlgorithm"_s)), copy, out);
    if (s.Checked(u"Inverse"_s)) {
        // The shown picture must be a graphic the device takes, else it stays.
        CheckGraphicPicture(s[u"Image"_s].Picture, GraphicLimitsOf(s));
        out = InvertedGraphic(out);
    }
    SetImage(out);
}

void TGraphicFrame::PictureControlChanged(const QString &Changed)
{
    if (Changed == u"GraphicFile"_s) {
        QImage loaded;
        const QString file = FromBytes(State().Text(u"GraphicFile"_s));
        if (!LoadPicture(file, loaded)) {
            // Nothing happens while the name is no file (as it is typed); a file that holds no picture
            // empties the picture, so that no earlier one is programmed under its name.
            if (!file.isEmpty() && QFileInfo(file).isFile()) {
                FSource = QImage();
                SetImage(QImage());
            }
            return;
        }
        const TGraphicLimits l = Limits();
        // Unlike the first set's frame, this one fits and resamples each loaded picture, not only
        // one that is too large.
        const QSize fit = FitSize(loaded.width(), loaded.height(), l.MaxWidth, l.MaxHeight);
        // ResampleBitmap takes the wanted size from the target, so the image is created at that
        // size beforehand.
        QImage target(fit, QImage::Format_RGB888);
        ResampleBitmap(loaded, target);
        FSource = target;
        UpdatePreview();
    } else if (Changed == u"DitheringAlgorithm"_s || Changed == u"Contrast"_s || Changed == u"Brightness"_s ||
               Changed == u"Inverse"_s) {
        // Inverse is handled like the other settings here: the preview is made anew instead of
        // inverting the shown picture.
        UpdatePreview();
    }
}

// The up-down may still be null: the constructor calls WireUp, which can lead here, before it
// creates the control.
void TGraphicFrame::DeviceChanged(TFrameState &State)
{
    // The number itself stays as typed; only the up-down's range follows the device.
    if (IndexUpDown)
        IndexUpDown->SetRange(0, State.Ints.value(u"MaxGraphicIndex"_s));
}

void TGraphicFrame::AfterRead()
{
    TFrameState s = State();
    // Only operation 3 brings a picture; after a checksum there is nothing to do.
    if (s.Index(u"Operation"_s) != 3)
        return;
    if (s.Ints.value(u"NotProgrammed"_s)) {
        ShowPlainMessage(QString(rstrGraphicNotProgrammed).replace(u"%s"_s, FromBytes(s.Text(u"Index"_s))));
        return;
    }
    // Not set when the loop ended before the last chunk; the old source and preview then stay.
    if (!s.Ints.value(u"Decoded"_s))
        return;
    // The received graphic becomes the source as a loaded file would, and the current contrast,
    // brightness, dithering and inversion are applied to it at once.
    FSource = s[u"Image"_s].Picture.convertToFormat(QImage::Format_RGB888);
    UpdatePreview();
}

void TGraphicFrame::SaveToFileClick()
{
    // Saves the preview as it stands, with dithering and inversion, not the source.
    const QImage picture = Image();
    if (picture.isNull())
        return;
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::Save;
    request.Filter = u"Bitmaps (*.bmp);;Portable Network Graphics (*.png);;JPEG Image File (*.jpg);;"
                     u"JPEG Image File (*.jpeg);;CompuServe GIF Image (*.gif)"_s;
    request.DefaultExt = u"bmp"_s;
    QString name = ChooseFile(request);
    if (name.isEmpty())
        return;
    // A name typed without an extension gets .bmp whichever filter was chosen: "logo" becomes
    // "logo.bmp".
    if (QFileInfo(name).suffix().isEmpty())
        name += u".bmp"_s;
    if (!SaveBitmapToFile(picture, name))
        throw Exception(u"Nie można zapisać pliku %1."_s.arg(QDir::toNativeSeparators(name)));
}
