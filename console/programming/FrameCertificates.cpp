#include "FrameCertificates.h"

#include "DQX210.h"
#include "DateTimeSelector.h"
#include "FileChooser.h"
#include "FiscalPrinter.ErrorList.h"
#include "FrameAnswer.h"
#include "MessageBoxes.h"
#include "StdUtils.h"
#include "Translation.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace console;

QString rstrGenerateKeysQuestion = QStringLiteral(
    "Ta operacja spowoduje wygenerowanie nowych kluczy\r\nkryptograficznych, czego skutkiem będzie brak\r\n"
    "możliwości wykorzystania wcześniej wygenerowanych\r\ni przekazanych kluczy.\r\n\r\nCzy na pewno chcesz "
    "kontynuować?");

namespace {

const QStringList CertificateTypes = {"cacert.pem", "client3_cert.pem", "client3_key.pem", "mplatform.pem",
                                      "eparagon1.pem"};
// The item of the private key.
constexpr int PrivateKeyType = 2;
constexpr int CertificateChunkLength = 1024;
constexpr qint64 CertificatePieceSize = 512;

const QString CertificateField = QStringLiteral("Certificate");
const QString PrivateKeyField = QStringLiteral("PrivateKey");
const QString ShowsCertificateField = QStringLiteral("ShowsCertificate");
const QString RevealedField = QStringLiteral("Revealed");
const QByteArray MaskedData = "********";

// What the data view shows of the loaded certificate: the hexadecimal text, masked for a private key unless
// revealed.
void ShowCertificate(TFrameState &S)
{
    if (!S.Ints.value(ShowsCertificateField))
        return;
    const bool secret = S.Index("CertificateType") == PrivateKeyType || S.Ints.value(PrivateKeyField);
    const QByteArray &hex = S.Texts[CertificateField];
    S["Data"].Lines = {secret && !S.Ints.value(RevealedField) && !hex.isEmpty() ? MaskedData : hex};
    S["DataReveal"].Enabled = secret;
    S["DataReveal"].Caption = S.Ints.value(RevealedField) ? QStringLiteral("Ukryj") : QStringLiteral("Pokaż");
}

QByteArray CertNum(qsizetype Value)
{
    return QByteArray::number(static_cast<qlonglong>(Value));
}

QByteArray TwoDigits(int Value)
{
    return QByteArray::number(Value).rightJustified(2, '0');
}

QByteArray MemoText(const TControlState &Memo)
{
    return Memo.Lines.join("\r\n");
}

} // namespace

namespace console {

bool ReadCertificateFile(const QString &FileName, QByteArray &Buffer)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    Buffer.clear();
    const qint64 size = file.size();
    for (qint64 position = 0; position < size;) {
        const qint64 wanted = std::min(CertificatePieceSize, size - position);
        const QByteArray piece = file.read(wanted);
        if (piece.size() < wanted) {
            Buffer.clear();
            break;
        }
        Buffer += piece.toHex().toUpper();
        position += piece.size();
    }
    return true;
}

bool HoldsPrivateKey(const QByteArray &Text)
{
    return !PrivateKeyBlocks(Text).isEmpty();
}

QList<TSecretField> PrivateKeyBlocks(const QByteArray &Text)
{
    QList<TSecretField> blocks;
    for (qsizetype at = 0;;) {
        const qsizetype begin = Text.indexOf("-----BEGIN ", at);
        if (begin < 0)
            break;
        const qsizetype headEnd = Text.indexOf("-----", begin + 11);
        if (headEnd < 0)
            break;
        const QByteArray label = Text.mid(begin + 11, headEnd - begin - 11);
        if (!label.endsWith("PRIVATE KEY")) {
            at = headEnd + 5;
            continue;
        }
        const QByteArray endLine = "-----END " + label + "-----";
        const qsizetype end = Text.indexOf(endLine, headEnd);
        const qsizetype stop = end < 0 ? Text.size() : end + endLine.size();
        blocks.append(TSecretField{begin, stop - begin});
        at = stop;
    }
    return blocks;
}

QList<TSecretField> CertificateChunk(const QByteArray &Packet, bool AnyType)
{
    const qsizetype id = Packet.indexOf("@CERT");
    if (id < 0 || (id > 0 && Packet.left(id) != "\x1bP"))
        return {};
    qsizetype at = id + 5;
    const qsizetype typeEnd = Packet.indexOf('/', at);
    if (typeEnd < 0)
        return {TSecretField{at, Packet.size() - at}};
    if (!AnyType && Packet.mid(at, typeEnd - at) != "3")
        return {};
    at = typeEnd + 1;
    for (int field = 0; field < 2; ++field) {
        const qsizetype slash = Packet.indexOf('/', at);
        // A form that cannot be followed shows nothing after the type.
        if (slash < 0)
            return {TSecretField{typeEnd + 1, Packet.size() - typeEnd - 1}};
        at = slash + 1;
    }
    const qsizetype cr = Packet.indexOf('\r', at);
    return {TSecretField{at, (cr < 0 ? Packet.size() : cr) - at}};
}

} // namespace console

const FrameSpec TCertificatesFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TCertificatesFrame";
    s.Base = TFrameBase::SendOrRead;
    s.Flags = 1;
    s.Title = QStringLiteral("Programowanie certyfikatu odczytanego z pliku");
    s.CheckAfterPackets = true;
    s.ShowProgrammedMessage = true;
    s.AnswerCheck = TAnswerCheck::None;
    s.SendCaption = QStringLiteral("Wyślij ceryfikat");
    s.ReadCaption = QStringLiteral("Odbierz SHA256 ceryfikatu");
    s.Stretch = QStringLiteral("Data");
    s.Form = {
        ReadOnlyEdit("CertificateFile", QStringLiteral("Plik certyfikatu")),
        Beside(Button("SelectCertificateFile", QStringLiteral("..."), QStringLiteral("Wybierz plik "))),
        Combo("CertificateType", QStringLiteral("Rodzaj certyfikatu"), CertificateTypes, 0),
        Memo("Data", QStringLiteral("Dane")),
        Button("DataReveal", QStringLiteral("Pokaż")),
    };
    s.Texts = {{CertificateField, {}}};
    s.Ints = {{PrivateKeyField, 0}, {ShowsCertificateField, 0}, {RevealedField, 0}};
    s.React = [](TFrameState &S, const QString &Changed) {
        if (Changed == QLatin1String("DataReveal"))
            S.Ints[RevealedField] = S.Ints.value(RevealedField) ? 0 : 1;
        S["DataReveal"].Enabled = false;
        ShowCertificate(S);
    };
    s.Build = [](TFrameState &S, const TBuildContext &) {
        const QByteArray &hex = S.Texts[CertificateField];
        TPackets packets;
        const QByteArray head =
            "@CERT" + CertNum(S.Index("CertificateType") + 1) + '/' + CertNum(hex.size() / 2) + '/';
        for (qsizetype offset = 0; offset < hex.size(); offset += CertificateChunkLength)
            packets.push_back(head + CertNum(offset) + '/' + hex.mid(offset, CertificateChunkLength) + '\r');
        return packets;
    };
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        return TPackets{"?CERT" + CertNum(S.Index("CertificateType") + 1) + '/'};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        NextToken(UnframedAnswer(Answer), "?CERT");
        S.Ints[ShowsCertificateField] = 0;
        S["Data"].Lines = {NextToken("\r")};
    };
    s.Secrets = [](const QByteArray &Packet) { return CertificateChunk(Packet, false); };
    return s;
}();

TCertificatesFrame::TCertificatesFrame(QWidget *Parent) : TSpecSendOrReadFrame(TCertificatesFrameSpec, Parent)
{
}

void TCertificatesFrame::LoadCertificateFile(const QString &FileName)
{
    QByteArray buffer;
    if (!ReadCertificateFile(FileName, buffer))
        throw Exception(
            FormatMessage(TranslateText(QStringLiteral("Nie znaleziono pliku \"%s\".")), {FileName}));
    TFrameState s = State();
    s.Texts[CertificateField] = buffer;
    s.Ints[PrivateKeyField] = HoldsPrivateKey(QByteArray::fromHex(buffer)) ? 1 : 0;
    s.Ints[RevealedField] = 0;
    // A short read empties the data view too: it shows no certificate that would not go.
    s.Ints[ShowsCertificateField] = 1;
    s["CertificateFile"].Text = ToBytes(FileName);
    SetState(s);
    React(QStringLiteral("CertificateFile"));
}

QList<TSecretField> TCertificatesFrame::SecretRanges(const QByteArray &Packet) const
{
    return CertificateChunk(Packet, State().Ints.value(PrivateKeyField) != 0);
}

void TCertificatesFrame::ButtonClicked(const QString &Name)
{
    if (Name != QLatin1String("SelectCertificateFile")) {
        TSpecSendOrReadFrame::ButtonClicked(Name);
        return;
    }
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::Open;
    const QString file = ChooseFile(request);
    if (file.isEmpty())
        return;
    try {
        LoadCertificateFile(file);
    } catch (const Exception &e) {
        MessageBoxes().Show(TMessageRequest{TMessageKind::Error, {}, e.Message()});
    }
}

const FrameSpec TSetCertificatesFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TSetCertificatesFrame";
    s.Base = TFrameBase::Send;
    s.Title = QStringLiteral("Programowanie certyfikatów");
    s.Stretch = QStringLiteral("Data");
    TFormLine date = DateLine("DateAndTime", {}, dtDateTime);
    date.Default = QString::number(EncodeDateTime(QDate(2016, 1, 1), QTime(0, 0)));
    s.Form = {Memo("Data", {}), CheckBox("SendDateAndTime", QStringLiteral("Wyślij datę i czas")), date,
              Button("ButtonClear", QStringLiteral("Wyczyść"))};
    s.React = [](TFrameState &S, const QString &Changed) {
        if (Changed == QLatin1String("ButtonClear"))
            S["Data"].Lines.clear();
    };
    // The text goes unchanged, with its CR LF line ends.
    s.Build = [](TFrameState &S, const TBuildContext &) {
        if (!S.Checked("SendDateAndTime"))
            return TPackets{"@SCER" + MemoText(S["Data"]) + '\r'};
        const QDateTime moment = SelectedMoment(S, "DateAndTime");
        const QDate date = moment.date();
        const QTime time = moment.time();
        return TPackets{TwoDigits(date.year() % 100) + ';' + TwoDigits(date.month()) + ';' +
                        TwoDigits(date.day()) + ';' + TwoDigits(time.hour()) + ';' +
                        TwoDigits(time.minute()) + ';' + TwoDigits(time.second()) + "@SCERX" +
                        MemoText(S["Data"]) + '\r'};
    };
    s.Secrets = [](const QByteArray &Packet) {
        return Packet.contains("@SCER") ? PrivateKeyBlocks(Packet) : QList<TSecretField>{};
    };
    return s;
}();

const FrameSpec TReadPublicKeysFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TReadPublicKeysFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = QStringLiteral("Odczyt kluczy publicznych TPM");
    s.AnswerCheck = TAnswerCheck::FrameOnly;
    s.Stretch = QStringLiteral("Data");
    s.Form = {Memo("Data", {}), Button("ButtonClear", QStringLiteral("Wyczyść")),
              Beside(Button("ButtonCopy", QStringLiteral("Skopiuj")))};
    s.React = [](TFrameState &S, const QString &Changed) {
        if (Changed == QLatin1String("ButtonClear"))
            S["Data"].Lines.clear();
    };
    s.BuildRequest = [](TFrameState &, const TBuildContext &) { return TPackets{"@GKEY"}; };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        QByteArray text = Answer;
        text.replace('\x18', QByteArray()).replace('\0', QByteArray());
        NextToken(UnframedAnswer(text), "@GKEY");
        S["Data"].Lines = NextToken("\r").split('\n');
    };
    return s;
}();

namespace {

// The link's read time-out for one exchange; the old one comes back however the exchange ends.
class TReadTimeoutScope {
public:
    TReadTimeoutScope(TQX210 &Link, int Timeout) : FLink(Link), FOld(Link.GetReadTimeout())
    {
        FLink.SetReadTimeout(Timeout);
    }
    ~TReadTimeoutScope() { FLink.SetReadTimeout(FOld); }
    TReadTimeoutScope(const TReadTimeoutScope &) = delete;
    TReadTimeoutScope &operator=(const TReadTimeoutScope &) = delete;

private:
    TQX210 &FLink;
    int FOld;
};

} // namespace

TReadPublicKeysFrame::TReadPublicKeysFrame(QWidget *Parent)
    : TSpecSendAndReadFrame(TReadPublicKeysFrameSpec, Parent)
{
}

void TReadPublicKeysFrame::Execute()
{
    Run([this] {
        const bool capture = Capturing();
        if (!CommunicationObject->StatusCheck && !capture)
            CommunicationObject->ClearInput();
        if (!capture) {
            // New keys make the keys handed out before useless: a warning, with No as the default.
            TMessageRequest question;
            question.Kind = TMessageKind::Warning;
            question.Caption = QStringLiteral("Potwierdź");
            question.Text = rstrGenerateKeysQuestion;
            question.Buttons = {TMessageButton::Yes, TMessageButton::No};
            question.Default = TMessageButton::No;
            if (MessageBoxes().Show(question) != TMessageButton::Yes)
                return;
        }
        const TReadTimeoutScope timeout(*CommunicationObject, GenerateKeysTimeoutMs);
        TPackets packets;
        BuildRequestPackets(packets);
        for (const QByteArray &packet : packets) {
            SendPacket(packet);
            if (capture)
                continue;
            QByteArray answer;
            ReadAnswer(answer);
            answer.replace('\x18', QByteArray()).replace('\0', QByteArray());
            ProcessAnswer(answer);
        }
    });
}

void TReadPublicKeysFrame::ButtonClicked(const QString &Name)
{
    if (Name == QLatin1String("ButtonCopy")) {
        if (auto *data = qobject_cast<QPlainTextEdit *>(Control(QStringLiteral("Data"))))
            QApplication::clipboard()->setText(data->toPlainText());
        return;
    }
    TSpecSendAndReadFrame::ButtonClicked(Name);
}

const FrameSpec TKeyDatesFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TKeyDatesFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Flags = 4;
    s.Title = QStringLiteral("Odczyt dat kluczy współdzielonych ");
    s.Stretch = QStringLiteral("Dates");
    s.Form = {Memo("Dates", QStringLiteral("Odczytane daty"))};
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        S["Dates"].Lines.clear();
        return TPackets{"0?gsKey"};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        NextToken(UnframedAnswer(Answer), "$gsKey");
        QList<QByteArray> &lines = S["Dates"].Lines;
        lines.clear();
        for (const char *key : {"pierwszego", "drugiego", "trzeciego"}) {
            lines.append(QByteArray("Data dla ") + key + " klucza:");
            lines.append("  " + NextToken("\r"));
        }
    };
    return s;
}();
