/*
 * Reads an electronic document from the device in portions and shows it as JWS text, as JSON and
 * as a picture. Execute is the loop: it sends a request, hands the answer to ProcessAnswer and
 * chooses the next request by what that left in FResult, FPortion and FNotReady. Portions gather
 * as text in two buffers, which Finish decodes once the device reports the last one. The buffers
 * and the count of damaged answers are members, so Execute resets them before the first request.
 */
#include "FrameEDocument.h"

#include "Common.Conversions.h"
#include "DQX210.h"
#include "FiscalPrinter.ErrorList.h"
#include "FrameAnswer.h"
#include "FrameRecordLoop.h"
#include "JsonText.h"
#include "MessageBoxes.h"
#include "StdUtils.h"
#include "Translation.h"

#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <zlib.h>

using namespace console;

// The figure is fixed in the text while the limit is an argument of InflateRawDeflate, so the two
// have to be changed together.
QString rstrJPKTooLarge = QStringLiteral("Rozpakowana treść JPK przekracza 64 MiB; odczyt przerwany.");
QString rstrInvalidVisualization = QStringLiteral("Odebrana wizualizacja nie jest poprawnym obrazem PNG.");

namespace {

// The request phases, as the request's first field.
constexpr int PhaseStart = 0;
// Asks for the next portion, and also asks again after a "not ready" answer.
constexpr int PhaseContinue = 1;
// Asks for the same portion again after a damaged answer.
constexpr int PhaseRepeat = 2;
// Damaged answers in a row that are asked for again; the next one ends the read.
constexpr int MaxBadPackets = 10;

// Tab positions, in the order in which the spec's form lists the pages.
enum TEDocumentPage { PageJWS = 0, PageJPK = 1, PageImage = 2 };

// The link's read time-out for one read, put back when the read ends however it ends.
class TEDocumentTimeout {
public:
    TEDocumentTimeout(TQX210 &Link, const QByteArray &Milliseconds) : FLink(Link), FOld(Link.GetReadTimeout())
    {
        bool ok = false;
        const int value = Milliseconds.trimmed().toInt(&ok);
        // An empty or non-numeric entry keeps the link's present time-out.
        FLink.SetReadTimeout(ok ? value : FOld);
    }
    ~TEDocumentTimeout() { FLink.SetReadTimeout(FOld); }
    // A copy would put the old time-out back a second time, possibly in the middle of another
    // read.
    TEDocumentTimeout(const TEDocumentTimeout &) = delete;
    TEDocumentTimeout &operator=(const TEDocumentTimeout &) = delete;

private:
    TQX210 &FLink;
    int FOld;
};

QByteArray FromBase64Url(const QByteArray &Text)
{
    // The URL alphabet is turned into the ordinary one first, since the decoder used here takes
    // plain Base64.
    return TConverter::Base64BytesToBytes(TConverter::Base64URLToBase64(Text));
}

} // namespace

// False means only that the output would pass Limit, and Out is then empty. True does not mean
// that the stream was whole: damaged or cut data leaves in Out what was decoded before the stop.
// Out must not be the same object as Data, as it is cleared first.
bool InflateRawDeflate(const QByteArray &Data, qint64 Limit, QByteArray &Out)
{
    Out.clear();
    z_stream z{};
    // Negative window bits select raw deflate, with no zlib header or checksum, and a window of
    // 2^15 bytes.
    if (inflateInit2(&z, -15) != Z_OK)
        return true;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(Data.constData()));
    z.avail_in = static_cast<uInt>(Data.size());
    char chunk[64 * 1024];
    bool fits = true;
    for (;;) {
        z.next_out = reinterpret_cast<Bytef *>(chunk);
        z.avail_out = sizeof chunk;
        const int result = inflate(&z, Z_NO_FLUSH);
        const qint64 got = qint64(sizeof chunk) - z.avail_out;
        // Checked before appending, so Out never grows past Limit. With a limit of 100000, a first
        // chunk of 65536 fits and a second full one, making 131072, ends the loop; exactly Limit
        // bytes still fit.
        if (Out.size() + got > Limit) {
            fits = false;
            Out.clear();
            break;
        }
        Out.append(chunk, got);
        // Anything but Z_OK ends the loop, the end of the stream as well as an error. Used-up
        // input alone is no reason to stop, because a full chunk may have left output waiting
        // inside zlib.
        if (result != Z_OK || (z.avail_in == 0 && got == 0))
            break;
    }
    inflateEnd(&z);
    return fits;
}

QByteArray EDocumentJPK(const QByteArray &Jws, qint64 Limit)
{
    // The text is header, payload and signature parted by dots, and only the first two are used.
    // For "aa.bb.cc" the dots are at 2 and 5, so the payload is the 2 characters from position 3.
    // Without a second dot the payload is empty.
    const qsizetype first = Jws.indexOf('.');
    const QByteArray headerText = first < 0 ? Jws : Jws.left(first);
    const qsizetype second = first < 0 ? -1 : Jws.indexOf('.', first + 1);
    const QByteArray payloadText = second < 0 ? QByteArray() : Jws.mid(first + 1, second - first - 1);
    const QByteArray header = FromBase64Url(headerText);
    QByteArray payload = FromBase64Url(payloadText);

    QByteArray metadata;
    // Compared byte for byte, so the header has to be JSON without spaces around the colon. The
    // value is Base64 text that holds JSON of its own.
    const QByteArray marker = "\"jpkmetadata\":\"";
    if (const qsizetype at = header.indexOf(marker); at >= 0) {
        const qsizetype from = at + marker.size();
        const qsizetype end = header.indexOf('"', from);
        // Without a closing quote the length is -1, which takes the rest of the header.
        metadata = TConverter::Base64BytesToBytes(header.mid(from, end < 0 ? -1 : end - from));
    }
    // A payload whose metadata does not name DEFLATE in just this form is passed on as decoded.
    if (metadata.contains("\"compression\":\"DEFLATE\"")) {
        QByteArray inflated;
        if (!InflateRawDeflate(payload, Limit, inflated))
            throw Exception(TranslateText(rstrJPKTooLarge));
        payload = inflated;
    }
    return IndentedJson(payload);
}

const FrameSpec TEDocumentFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TEDocumentFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = QStringLiteral("Odczyt e-dokumentu");
    // The JPK and image pages stay empty here; the frame's constructor puts their widgets in.
    s.Form = {Combo("NumberType", {}, {QStringLiteral("JPK ID"), QStringLiteral("Wydruk nr")}, 1),
              Beside(Edit("Number", {}, QStringLiteral("1"))),
              Combo("Contents", {},
                    {QStringLiteral("JWS"), QStringLiteral("Wizualizacja"),
                     QStringLiteral("Wizualizacja bez grafik"), QStringLiteral("JWS + Wizualizacja"),
                     QStringLiteral("JWS + Wizualizacja bez grafik")},
                    3),
              Edit("ReadTimeout", QStringLiteral("Timeout odczytu [ms]'")),
              Page("JWSPage", QStringLiteral("JWS"), QStringLiteral("PageControl")),
              Memo("JWS", {}),
              Page("JPKPage", QStringLiteral("JPK"), QStringLiteral("PageControl")),
              Page("ImagePage", QStringLiteral("Wizualizacja"), QStringLiteral("PageControl")),
              EndPages()};
    s.Ints = {{"RequestPhase", PhaseStart}};
    s.React = [](TFrameState &S, const QString &Changed) {
        if (Changed.isEmpty())
            S["PageControl"].Index = PageJPK;
    };
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        // The phase comes from the state's Ints, where Execute writes it before each request. The
        // old JWS text is cleared only at the start, not by the requests that follow.
        const int phase = S.Ints.value("RequestPhase");
        if (phase == PhaseStart)
            S["JWS"].Lines.clear();
        // The form's defaults give "!e0/1/1/3/" for the first request: phase, kind of number,
        // number, contents.
        return TPackets{"!e" + QByteArray::number(phase) + '/' + QByteArray::number(S.Index("NumberType")) +
                        '/' + S.Text("Number") + '/' + QByteArray::number(S.Index("Contents")) + '/'};
    };
    return s;
}();

TEDocumentFrame::TEDocumentFrame(QWidget *Parent) : TSpecSendAndReadFrame(TEDocumentFrameSpec, Parent)
{
    JPK = new TJsonView(Control(QStringLiteral("JPKPage")));
    JPK->setObjectName(QStringLiteral("JPK"));
    Control(QStringLiteral("JPKPage"))->layout()->addWidget(JPK);
    auto *scroll = new QScrollArea(Control(QStringLiteral("ImagePage")));
    scroll->setObjectName(QStringLiteral("ImageScrollBox"));
    Image = new QLabel(scroll);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll->setWidget(Image);
    // The label follows the size of the scroll area, so a picture set later needs no resizing by
    // hand. The alignment above keeps a small picture in the top left corner.
    scroll->setWidgetResizable(true);
    Control(QStringLiteral("ImagePage"))->layout()->addWidget(scroll);
    // The JWS text is shown, not typed.
    if (auto *jws = qobject_cast<QPlainTextEdit *>(Control(QStringLiteral("JWS"))))
        jws->setReadOnly(true);
}

void TEDocumentFrame::Execute()
{
    Run([this] {
        TQX210 &link = *CommunicationObject;
        // Bytes left from an earlier exchange could be taken for the first answer.
        if (!link.StatusCheck && !Capturing())
            link.ClearInput();
        // A local object, so the old time-out returns on each return and exception below.
        TEDocumentTimeout timeout(link, State().Text(QStringLiteral("ReadTimeout")));
        FBadPackets = 0;
        FJWSBuffer.clear();
        FImageBuffer.clear();
        FResult = TResult::Finished;
        int phase = PhaseStart;
        const TBuildContext context = Context();
        // A device that keeps sending portions must not keep the console reading for ever, nor one that keeps
        // saying "not ready": the portions are counted, the "not ready" answers in a row timed.
        int portions = 0;
        QElapsedTimer polling;
        polling.start();
        for (;;) {
            // A fresh copy each round: the phase is set in the copy, which goes back to the frame
            // only at the start, to show the cleared JWS.
            TFrameState s = State();
            s.Ints["RequestPhase"] = phase;
            const QByteArray request = Spec().BuildRequest(s, context).front();
            if (phase == PhaseStart) {
                SetState(s);
                JPK->clear();
                Image->setPixmap(QPixmap());
            }
            SendPacket(request);
            if (Capturing())
                return; // a recording takes the first request only: no answer comes
            QByteArray answer;
            ReadAnswer(answer);
            // ProcessAnswer only ever sets these two, so they are cleared before each answer. A
            // damaged answer sets neither: it does not count as a portion and does not restart the
            // timer.
            FPortion = FNotReady = false;
            ProcessAnswer(answer);
            // Tested before the limits, so a last portion is accepted even when it would be the
            // one to reach MaxPortions.
            if (FResult == TResult::Finished)
                return;
            if (FPortion) {
                polling.restart();
                if (++portions >= MaxPortions)
                    throw Exception(
                        FormatMessage(TranslateText(rstrReadLimitReached), {QString::number(MaxPortions)}));
            } else if (FNotReady && polling.elapsed() >= MaxPollMs) {
                // Rounded up to whole seconds: 1500 ms would be shown as 2.
                throw Exception(FormatMessage(TranslateText(rstrDeviceNotReady),
                                              {QString::number((MaxPollMs + 999) / 1000)}));
            }
            phase = FResult == TResult::Repeat ? PhaseRepeat : PhaseContinue;
        }
    });
}

void TEDocumentFrame::ProcessAnswer(const QByteArray &Answer)
{
    const bool framed = IsFramed(Answer);
    QByteArray body = Answer;
    RemoveFrame(body);
    // The checks need the answer as received, so the frame is removed from a copy, which serves
    // only for the error text.
    if (!framed || !ChecksumIsValid(Answer)) {
        // Damaged answers 1 to 10 in a row are asked for again and the 11th throws; a good one
        // sets the count back to 0. The buffers stay as they are, so a repeat adds its portion
        // once.
        if (FBadPackets >= MaxBadPackets) {
            const QString shown = ShortPacketText(framed ? body : Answer);
            if (!framed)
                throw EInvalidPacketFrame(FormatMessage(TranslateText(rstrInvalidPacketFrame), {shown}));
            throw EInvalidPacketCRC(FormatMessage(TranslateText(rstrInvalidPacketCRC), {shown}));
        }
        ++FBadPackets;
        FResult = TResult::Repeat;
        return;
    }
    FBadPackets = 0;
    // Starts the tokens on this answer; the calls with one argument go on from there, so their
    // order has to follow the fields.
    NextToken(UnframedAnswer(Answer), "!e");
    QByteArray status = NextToken("/");
    // A space stands in for a missing status, so that at(0) is valid and the default case below
    // handles it.
    if (status.isEmpty())
        status = " ";
    const char lead = status.at(0);
    if (lead == '0' || lead == '1') {
        FPortion = true;
        // Only a status of exactly "0" asks for more; any other one starting with 0 or 1 ends the
        // read.
        FResult = status == "0" ? TResult::Continue : TResult::Finished;
        // After the status come one skipped field, the kind, three skipped fields and the data up
        // to CR. In "0/x/1/a/b/c/DATA" the kind is 1, so DATA joins the image buffer.
        NextToken("/");
        const QByteArray kind = NextToken("/");
        for (int i = 0; i < 3; ++i)
            NextToken("/");
        if (kind == "0")
            FJWSBuffer += NextToken("\r");
        else if (kind == "1")
            FImageBuffer += NextToken("\r");
        // The device announces no total: the buffers stop at the cap.
        if (FJWSBuffer.size() + FImageBuffer.size() > MaxDocumentBytes) {
            FJWSBuffer.clear();
            FImageBuffer.clear();
            // The buffers are already empty, so the call is given a size one above the cap instead
            // of theirs.
            CheckCollectedBytes(MaxDocumentBytes + 1, -1, MaxDocumentBytes);
        }
        if (FResult == TResult::Finished)
            Finish();
        return;
    }
    if (lead == '3') {
        // Keeps what was gathered and lets Execute ask again, within its time limit.
        FNotReady = true;
        FResult = TResult::Continue;
        return;
    }
    // The statuses below end the read without Finish, so portions gathered so far are not shown.
    FResult = TResult::Finished;
    switch (lead) {
    case '2':
        ShowPlainMessage(QStringLiteral("Brak danych"));
        return;
    case '4':
        ShowPlainMessage(QStringLiteral("Niepoprawne parametry"));
        return;
    case '8':
        ShowPlainMessage(QStringLiteral("Poprzednie generowanie danych nie zostało jeszcze zakończone"));
        return;
    case '9':
        ShowPlainMessage(QStringLiteral("Wystąpił błąd"));
        return;
    default:
        FJWSBuffer.clear();
        FImageBuffer.clear();
        ShowPlainMessage(QStringLiteral("Odebrano niepoprawne dane"));
        return;
    }
}

void TEDocumentFrame::Finish()
{
    QTabWidget *pages = Pages(QStringLiteral("PageControl"));
    if (!FJWSBuffer.isEmpty()) {
        // The JPK is decoded first: one too large to inflate ends the read with nothing shown as complete.
        const QByteArray jpk = EDocumentJPK(FJWSBuffer);
        TFrameState s = State();
        s["JWS"].Lines = {FJWSBuffer};
        SetState(s);
        JPK->SetJson(jpk);
        // With both contents present the image page is chosen after this one and ends up in front.
        pages->setCurrentIndex(PageJPK);
    }
    if (!FImageBuffer.isEmpty()) {
        QImage picture;
        // Decoded only now, as the whole text: a portion may end in the middle of a Base64 group.
        // On failure a JPK set above stays on its page.
        if (!picture.loadFromData(TConverter::Base64BytesToBytes(FImageBuffer), "PNG"))
            throw Exception(TranslateText(rstrInvalidVisualization));
        Image->setPixmap(QPixmap::fromImage(picture));
        pages->setCurrentIndex(PageImage);
    }
}
